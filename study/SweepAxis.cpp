/*
 * Turns the text of a sweep option into an axis of values, writes a chosen value into a call's
 * inputs, and checks that the axes together make a grid of allowed size. Parsing cuts the text at
 * its first '=' and takes one of three paths by name: sizing modes, risks, or an input of the
 * input table. Sizing names, risks and range bounds are checked at once and refused with
 * ESweepError, while the listed texts of an input are kept unconverted. Which of Field, Modes and
 * Risks is filled later decides where a value is written.
 */
#include "study/SweepAxis.h"

#include <algorithm>
#include <cstdint>

#include "inputs/InputTable.h"
#include "simulation/DecimalText.h"
#include "simulation/ErrorText.h"
#include "simulation/Int128.h"
#include "simulation/NumberTexts.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

constexpr std::string_view kSizingName = "sizing";
constexpr std::size_t kMaxAxes = 2;

// Keeps empty parts, so there is one part more than there are separators: "1,,2" gives "1", "" and
// "2", and an empty text gives one empty part. The parts are views into `text` and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  for (std::size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator, begin)) {
    parts.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  parts.push_back(text.substr(begin));
  return parts;
}

std::string SizingNames() {
  std::string names;
  for (const TSizingMode mode : kSizingModes) {
    if (!names.empty()) names += ", ";
    names += SizingRule(mode).Name;
  }
  return names;
}

std::string InputNames() {
  std::string names;
  for (const TInput& input : kInputs) names += std::string(input.OptionName) + ", ";
  return names + std::string(kSizingName) + ", " + std::string(kRiskAxisName);
}

// The decimals a stepped risk may have: 100 at this many decimals still fits
// in 64 bits, FROM, TO and STEP at a common scale.
constexpr std::int32_t kMaxRiskDecimals = 15;

// The cap on decimals keeps the 64-bit sums of RiskRangeValues from overflowing: 100 at 15
// decimals is 10^17, and a span plus half a stride stays below 2 × 10^17.
TDecimal RiskBound(std::string_view what, std::string_view text) {
  const std::optional<TDecimal> value = ParseDecimal(text);
  if (!IsPercentAboveZero(text) || !value || value->Decimals > kMaxRiskDecimals) {
    throw ESweepError("--sweep risk: the " + std::string(what) + " " + Quoted(text) +
                      " is not a plain decimal above 0 and at most 100 with at most " +
                      std::to_string(kMaxRiskDecimals) + " decimals");
  }
  return *value;
}

// A risk of a list, as --risk takes it.
std::string RiskListValue(std::string_view text) {
  if (!IsPercentAboveZero(text)) {
    throw ESweepError("--sweep risk takes plain decimals above 0 and at most 100, such as 0.5 or 2.25, not " +
                      Quoted(text));
  }
  return std::string(text);
}

// Turns a failed conversion into an ESweepError that names the axis and the bound, so a malformed
// range stops the set-up instead of becoming one point's error.
std::int64_t RangeBound(std::string_view axis, std::string_view what, std::string_view text) {
  try {
    return ParseFieldInteger(text);
  } catch (const EConvertError&) {
    throw ESweepError("--sweep " + std::string(axis) + ": the " + std::string(what) + " " + Quoted(text) +
                      " is not a whole number");
  }
}

std::vector<std::string> RangeValues(std::string_view name, std::string_view range) {
  const std::vector<std::string_view> parts = Split(range, ':');
  if (parts.size() != 3) {
    throw ESweepError("--sweep " + std::string(name) + " takes FROM:TO:STEP or a list A,B,C, not " + Quoted(range));
  }
  const std::int64_t from = RangeBound(name, "start", parts[0]);
  const std::int64_t to = RangeBound(name, "end", parts[1]);
  const std::int64_t step = RangeBound(name, "step", parts[2]);
  if (step == 0) throw ESweepError("--sweep " + std::string(name) + ": the step is 0");
  // In 64 bits, so that no bound of 32 bits overflows.
  const std::int64_t span = to - from;
  // The remainder alone does not catch a step in the wrong direction: 5:0:5 has span -5 and
  // remainder 0, yet would count -5 / 5 + 1 = 0 values. A span of 0 passes with a step of either
  // sign and gives the single value FROM.
  if (span % step != 0 || (span != 0 && (span < 0) != (step < 0))) {
    throw ESweepError("--sweep " + std::string(name) + "=" + std::string(range) + " does not reach " +
                      std::string(parts[1]) + " from " + std::string(parts[0]) + " in whole steps of " +
                      std::string(parts[2]));
  }
  // Both ends count: 10:30:5 gives 20 / 5 + 1 = 5 values, and 30:10:-5 gives -20 / -5 + 1 = 5 as
  // well.
  const std::int64_t count = span / step + 1;
  // Checked before the list is built: 0:2147483647:1 would otherwise reserve and format 2147483648
  // texts.
  if (static_cast<std::uint64_t>(count) > kMaxSweepPoints) {
    throw ESweepError("--sweep " + std::string(name) + "=" + std::string(range) + " has " + std::to_string(count) +
                      " values, more than the " + std::to_string(kMaxSweepPoints) + " points a sweep may have");
  }
  std::vector<std::string> values;
  values.reserve(static_cast<std::size_t>(count));
  // Each value lies between FROM and TO, which are 32-bit themselves, so the narrowing loses
  // nothing.
  for (std::int64_t i = 0; i < count; ++i) values.push_back(FormatInteger(static_cast<std::int32_t>(from + i * step)));
  return values;
}

}  // namespace

// Works on whole digits at the finest of the three scales, so no binary rounding enters the steps.
// For 0.5:2:0.25 the scale is 2 decimals, first is 50, span 150 and stride 25, which makes 6 steps
// and 7 values.
std::vector<std::string> RiskRangeValues(std::string_view range) {
  const std::vector<std::string_view> parts = Split(range, ':');
  if (parts.size() != 3) throw ESweepError("--sweep risk takes FROM:TO:STEP or a list A,B,C, not " + Quoted(range));
  const TDecimal from = RiskBound("start", parts[0]);
  const TDecimal to = RiskBound("end", parts[1]);
  const TDecimal step = RiskBound("step", parts[2]);
  const std::int32_t decimals = std::max({from.Decimals, to.Decimals, step.Decimals});
  const std::int64_t first = RescaleDecimal(from, decimals).Digits;
  const std::int64_t span = RescaleDecimal(to, decimals).Digits - first;
  const std::int64_t stride = RescaleDecimal(step, decimals).Digits;
  const std::string whole = "--sweep risk=" + std::string(range);
  if (span < 0) throw ESweepError(whole + " ends below its start");
  // The nearest whole number of steps, and how far TO lies off it.
  const std::int64_t steps = (span + stride / 2) / stride;
  const std::int64_t off = span - steps * stride;
  // The tolerance lets a step that cannot be written exactly still reach TO: 1:2:0.333333333333
  // has span 10^12 and stride 333333333333, so 3 steps leave off at 1, and 10^9 does not exceed
  // the stride. The product needs 128 bits, since off can be as large as 5 × 10^16.
  if (static_cast<TInt128>(off < 0 ? -off : off) * 1000000000 > stride) {
    throw ESweepError(whole + " does not reach " + std::string(parts[1]) + " from " + std::string(parts[0]) +
                      " in whole steps of " + std::string(parts[2]));
  }
  if (static_cast<std::uint64_t>(steps) + 1 > kMaxSweepPoints) {
    throw ESweepError(whole + " has " + std::to_string(steps + 1) + " values, more than the " +
                      std::to_string(kMaxSweepPoints) + " points a sweep may have");
  }
  std::vector<std::string> values;
  for (std::int64_t i = 0; i <= steps; ++i) {
    // Counted from FROM each time and rounded only for the text, so rounding does not build up
    // from one value to the next.
    const std::string value = FormatDecimal(RescaleDecimal({first + i * stride, decimals}, step.Decimals));
    // Rounding can bring a small start down to zero: 0.04:1.04:0.5 is written at one decimal,
    // where 0.04 becomes zero.
    if (!IsPercentAboveZero(value)) {
      throw ESweepError(whole + " comes to the risk " + Quoted(value) + " at the step's decimals, not above 0");
    }
    values.push_back(value);
  }
  return values;
}

// An index past the last value makes at() throw. A risk changes only the Percent of a rule that
// must already be present, or value() throws.
void TSweepAxis::Apply(std::size_t index, TCallInputs& inputs) const {
  if (Field) {
    inputs.Fields.SetText(*Field, Values.at(index));
  } else if (IsRisk()) {
    inputs.Rules.PercentRisk.value().Percent = Risks.at(index);
  } else {
    inputs.Sizing = Modes.at(index);
  }
}

// Values is filled in step with Modes or Risks, so one index serves both lists.
TSweepAxis ParseSweepAxis(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    throw ESweepError("--sweep takes NAME=FROM:TO:STEP or NAME=A,B,C, not " + Quoted(text));
  }
  TSweepAxis axis;
  axis.Name = text.substr(0, equals);
  const std::string_view values = text.substr(equals + 1);
  if (axis.Name == kSizingName) {
    for (const std::string_view name : Split(values, ',')) {
      bool known = false;
      for (const TSizingMode mode : kSizingModes) {
        if (SizingRule(mode).Name != name) continue;
        axis.Values.emplace_back(name);
        axis.Modes.push_back(mode);
        known = true;
      }
      if (!known) throw ESweepError("--sweep sizing takes a list of " + SizingNames() + ", not " + Quoted(name));
    }
    return axis;
  }
  if (axis.Name == kRiskAxisName) {
    // A comma makes it a list even when a colon is present: "1:2,3" is the two texts "1:2" and
    // "3", not a range.
    if (values.find(',') == std::string_view::npos && values.find(':') != std::string_view::npos) {
      axis.Values = RiskRangeValues(values);
    } else {
      for (const std::string_view value : Split(values, ',')) axis.Values.push_back(RiskListValue(value));
    }
    // Taken from the finished texts, so a point runs with the percent its text shows, rounding
    // included.
    for (const std::string& value : axis.Values) axis.Risks.push_back(PlainDecimalValue(value));
    return axis;
  }
  for (const TInput& input : kInputs) {
    if (input.OptionName == axis.Name) axis.Field = input.Control;
  }
  if (!axis.Field) throw ESweepError("--sweep: unknown name " + Quoted(axis.Name) + "; it sweeps " + InputNames());
  if (values.find(',') == std::string_view::npos && values.find(':') != std::string_view::npos) {
    axis.Values = RangeValues(axis.Name, values);
  } else {
    // Nothing is checked here; "NAME=" gives one value, the empty text.
    for (const std::string_view value : Split(values, ',')) axis.Values.emplace_back(value);
  }
  return axis;
}

TSweepAxis AllSizingModes() {
  TSweepAxis axis;
  axis.Name = kSizingName;
  for (const TSizingMode mode : kSizingModes) {
    axis.Values.emplace_back(SizingRule(mode).Name);
    axis.Modes.push_back(mode);
  }
  return axis;
}

void CheckSweepAxes(const std::vector<TSweepAxis>& axes) {
  if (axes.size() > kMaxAxes) {
    throw ESweepError("at most two sweeps make a grid, not " + std::to_string(axes.size()) +
                      " (--sizing all is a sweep too)");
  }
  std::size_t points = 1;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (axes[i].Name == axes[j].Name) throw ESweepError(axes[i].Name + " is swept twice");
    }
    // Neither factor exceeds what a command line can hold, so the product
    // cannot overflow.
    points *= axes[i].Values.size();
  }
  // Ranges that each keep the limit can break it together: 200 by 100 values make 20000 points.
  // The length of a list is checked only here.
  if (points > kMaxSweepPoints) {
    throw ESweepError("the sweep has " + std::to_string(points) + " points, more than the " +
                      std::to_string(kMaxSweepPoints) + " it may have");
  }
}

}  // namespace quorvan
