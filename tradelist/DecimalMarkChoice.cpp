/*
 * Settles on a decimal mark in two steps: Note takes in the amounts one by one, then Decide
 * answers from what they left open. Note clears the fit of a mark that an amount does not read
 * under and keeps the first amount of each telling kind, so that errors can name its line. A mark
 * given by option settles the matter at once, and then Note just checks amounts against it and
 * records nothing. Allows may be asked between the two steps.
 */
#include "tradelist/DecimalMarkChoice.h"

#include "tradelist/ShownText.h"
#include "tradelist/TradeListError.h"

namespace quorvan {
namespace {

// Ends the two messages an option can settle, the clash in Note and the tie in Decide; its option
// names must stay spelled as in OptionOf.
const char* const kSayWhich = "; say which the file uses with --decimal-point or --decimal-comma";

const char* OptionOf(TDecimalMark mark) {
  switch (mark) {
    case TDecimalMark::dmPoint: return "--decimal-point";
    case TDecimalMark::dmComma: return "--decimal-comma";
  }
  return "--decimal-point";
}

const char* NameOf(TDecimalMark mark) {
  switch (mark) {
    case TDecimalMark::dmPoint: return "a decimal point";
    case TDecimalMark::dmComma: return "a decimal comma";
  }
  return "a decimal point";
}

// "FILE:LINE: " before a message about one line.
std::string LineStart(std::string_view fileName, std::size_t line) {
  std::string start(fileName);
  start += ':';
  start += std::to_string(line);
  start += ": ";
  return start;
}

}  // namespace

TDecimalMarkChoice::TDecimalMarkChoice(std::optional<TDecimalMark> given, bool commaSplitsFields)
    : given_(given), commaSplitsFields_(commaSplitsFields) {}

void TDecimalMarkChoice::Note(const TAmountReadings& readings, std::string_view fileName, std::size_t line,
                              std::string_view text) {
  std::string message = LineStart(fileName, line);
  message += ShownText(text);
  if (!readings.Point && !readings.Comma) {
    message += " is not an amount";
    throw ETradeListError(message);
  }
  // With a given mark nothing is recorded: under a given comma, "12.50" fails here, since its last
  // group has two digits.
  if (given_) {
    if (readings.Under(*given_)) return;
    message += " is not an amount with ";
    message += OptionOf(*given_);
    throw ETradeListError(message);
  }
  if (readings.Point && readings.Comma) {
    // Such amounts tell nothing about the mark: "12", but also "0.000", which is zero either way.
    if (*readings.Point == *readings.Comma) return;
    // The two readings part only where a lone point or a lone comma may be
    // a decimal mark or a thousands separator ("1.234", "1,234").
    auto& first = text.find('.') != std::string_view::npos ? pointAmbiguous_ : commaAmbiguous_;
    // The fits stay as they are, since the amount reads under both marks; the first one is kept
    // for Decide to weigh and name.
    if (!first) first.emplace(line, ShownText(text));
    return;
  }
  const TDecimalMark only = readings.Point ? TDecimalMark::dmPoint : TDecimalMark::dmComma;
  const TDecimalMark other = readings.Point ? TDecimalMark::dmComma : TDecimalMark::dmPoint;
  auto& firstOfOnly = readings.Point ? pointOnly_ : commaOnly_;
  const auto& firstOfOther = readings.Point ? commaOnly_ : pointOnly_;
  if (firstOfOther) {
    message += " reads only with ";
    message += NameOf(only);
    message += ", but line ";
    message += std::to_string(firstOfOther->first);
    message += ' ';
    message += firstOfOther->second;
    message += " only with ";
    message += NameOf(other);
    message += kSayWhich;
    throw ETradeListError(message);
  }
  if (!firstOfOnly) firstOfOnly.emplace(line, ShownText(text));
  (readings.Point ? commaFits_ : pointFits_) = false;
}

TDecimalMark TDecimalMarkChoice::Decide(std::string_view fileName) const {
  if (given_) return *given_;
  // One amount that fits a single mark settles the ambiguous ones too: beside "12.50", "1,234" is
  // 1234.
  if (!commaFits_) return TDecimalMark::dmPoint;
  if (!pointFits_) return TDecimalMark::dmComma;
  // No mark reads both kinds the same way: "1.234" and "1,234" are 1.234 and 1234 with a point,
  // the reverse with a comma. When both stand on one line, the comma's is named first.
  if (pointAmbiguous_ && commaAmbiguous_) {
    const bool pointFirst = pointAmbiguous_->first < commaAmbiguous_->first;
    const auto& earlier = pointFirst ? *pointAmbiguous_ : *commaAmbiguous_;
    const auto& later = pointFirst ? *commaAmbiguous_ : *pointAmbiguous_;
    std::string message(fileName);
    message += ": ";
    message += earlier.second;
    message += " on line ";
    message += std::to_string(earlier.first);
    message += " and ";
    message += later.second;
    message += " on line ";
    message += std::to_string(later.first);
    message += " read differently with a decimal point and a decimal comma";
    message += kSayWhich;
    throw ETradeListError(message);
  }
  // Neither kind, or all amounts read alike: the point, the commoner mark.
  if (commaAmbiguous_ && !commaSplitsFields_) return TDecimalMark::dmComma;
  return TDecimalMark::dmPoint;
}

bool TDecimalMarkChoice::Allows(TDecimalMark mark) const {
  // The fits say nothing here, as Note leaves them untouched under a given mark.
  if (given_) return mark == *given_;
  switch (mark) {
    case TDecimalMark::dmPoint: return pointFits_;
    case TDecimalMark::dmComma: return commaFits_;
  }
  return pointFits_;
}

}  // namespace quorvan
