#include "cli/ConversionErrorLine.h"

#include "cli/ErrorLine.h"
#include "inputs/InputTable.h"
#include "simulation/Exception.h"
#include "simulation/NumberTexts.h"

namespace quorvan {

std::string ConversionErrorLine(const TMainWindowView& fields, std::string_view message) {
  static constexpr auto kOrder = InputsInConversionOrder();
  for (const TInput* input : kOrder) {
    try {
      static_cast<void>(ParseFieldInteger(fields.GetText(input->Control)));
    } catch (const EConvertError&) {
      // Appended piece by piece: GCC 12's -O3 sees an overlapping copy in
      // "x" + text where there is none.
      std::string line = "quorvan-sim: --";
      line += input->OptionName;
      line += ": ";
      line += ErrorLine(message);
      return line;
    }
  }
  return ErrorLine(message);
}

}  // namespace quorvan
