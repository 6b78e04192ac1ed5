// TEMPORARY STUB
#include "tradelist/DecimalMarkChoice.h"
#include "tradelist/TradeListError.h"
namespace quorvan {
TDecimalMarkChoice::TDecimalMarkChoice(std::optional<TDecimalMark> given, bool commaSplitsFields) : given_(given), commaSplitsFields_(commaSplitsFields) {}
void TDecimalMarkChoice::Note(const TAmountReadings& r, std::string_view fileName, std::size_t line, std::string_view text) {
  if (!r.Point && !r.Comma) throw ETradeListError(std::string(fileName) + ":" + std::to_string(line) + ": '" + std::string(text) + "' is not an amount");
  if (!r.Comma) commaFits_ = false;
  if (!r.Point) pointFits_ = false;
}
TDecimalMark TDecimalMarkChoice::Decide(std::string_view) const { return pointFits_ ? TDecimalMark::dmPoint : TDecimalMark::dmComma; }
bool TDecimalMarkChoice::Allows(TDecimalMark mark) const { return mark == TDecimalMark::dmPoint ? pointFits_ : commaFits_; }
}
