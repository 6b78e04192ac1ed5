#include "cli/LocaleSeparator.h"

#include <clocale>

#include "simulation/NumberTexts.h"

namespace quorvan {

char UserDecimalSeparator() {
  // Only the numeric category: a locale whose other categories are missing
  // must not hide its decimal point.
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    separator = DecimalSeparatorFromSymbol(std::localeconv()->decimal_point);
  }
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}

}  // namespace quorvan
