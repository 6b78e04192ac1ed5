#pragma once
// The decimal mark of one file, chosen once from what its amounts allow:
// given by --decimal-point or --decimal-comma, else the only mark every
// amount reads under. Where both still fit, an amount whose only separator
// is a point reads it as the decimal point; one whose only separator is a
// comma reads it as a decimal comma in a file split by ";" or a tab and as
// thousands elsewhere; a file that holds both kinds is an error that names
// the options, since its two readings differ.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tradelist/AmountText.h"
#include "tradelist/DecimalMark.h"

namespace quorvan {

class TDecimalMarkChoice {
public:
  // `given` is the option's mark, if one was given; `commaSplitsFields` is
  // true for a file whose fields a comma splits (and for a plain list or an
  // HTML table), false for one split by ";" or a tab.
  TDecimalMarkChoice(std::optional<TDecimalMark> given, bool commaSplitsFields);

  // Takes in one amount of the file, `line` and `text` naming it in a
  // message. Raises ETradeListError ("FILE:LINE: ...") when the amount reads
  // under neither mark, or not under the given one, or when it rules out the
  // only mark the amounts before it allowed.
  void Note(const TAmountReadings& readings, std::string_view fileName, std::size_t line, std::string_view text);

  // The file's mark after every amount was noted. Raises ETradeListError
  // when both marks fit and the amounts read differently under them.
  [[nodiscard]] TDecimalMark Decide(std::string_view fileName) const;

  // Which marks the amounts noted so far still allow.
  [[nodiscard]] bool Allows(TDecimalMark mark) const;

private:
  std::optional<TDecimalMark> given_;
  bool commaSplitsFields_;
  bool pointFits_ = true;
  bool commaFits_ = true;
  // The first amount of each kind, its line and its text as a message shows
  // it: one that ruled a mark out, and ones whose readings differ with only a
  // point or only a comma.
  std::optional<std::pair<std::size_t, std::string>> pointOnly_, commaOnly_;
  std::optional<std::pair<std::size_t, std::string>> pointAmbiguous_, commaAmbiguous_;
};

}  // namespace quorvan
