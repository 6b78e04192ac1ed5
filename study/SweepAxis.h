#pragma once
// One swept option of a study: an input of the input table, or the sizing
// mode, with the values it takes. "NAME=FROM:TO:STEP" steps through whole
// numbers from FROM to TO, both included; "NAME=A,B,C" (or a single value)
// lists field texts exactly as they would be typed, so a value that does not
// convert is that point's error, not the sweep's. "sizing=..." lists modes.
// "risk=FROM:TO:STEP" and "risk=A,B,C" take the percent a trade risks under
// percent sizing: plain decimals above 0 and at most 100, stepped on their
// digits (see RiskValues).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inputs/MainWindowView.h"
#include "simulation/Exception.h"
#include "simulation/SimulationParams.h"
#include "study/SimulationCall.h"

namespace quorvan {

// A sweep that cannot be set up: an unknown name, a malformed range, a step
// of 0, a range that misses its end, too many points or axes.
class ESweepError : public Exception {
public:
  using Exception::Exception;
};

// The largest number of points a study may have.
inline constexpr std::size_t kMaxSweepPoints = 10000;

struct TSweepAxis {
  // quorvan-sim's option name: "per-lot", "sizing", "risk".
  std::string Name;
  // The input it sets; empty for the sizing mode and the risk.
  std::optional<TControl> Field;
  // Field texts for an input, mode names for the sizing, the risk's decimal
  // texts, in sweep order.
  std::vector<std::string> Values;
  // The modes of a sizing axis, one per value.
  std::vector<TSizingMode> Modes;
  // The percents of a risk axis, one per value: each text's nearest double.
  std::vector<double> Risks;

  [[nodiscard]] bool IsSizing() const { return !Field && Risks.empty(); }
  [[nodiscard]] bool IsRisk() const { return !Risks.empty(); }

  // Writes value number `index` into `inputs`; a risk into the percent rule
  // they already hold.
  void Apply(std::size_t index, TCallInputs& inputs) const;

  friend bool operator==(const TSweepAxis&, const TSweepAxis&) = default;
};

// From "NAME=FROM:TO:STEP", "NAME=A,B,C" or "NAME=A". The bounds and the step
// of a range are read by the field rules. Raises ESweepError.
[[nodiscard]] TSweepAxis ParseSweepAxis(std::string_view text);

// The name of the risk axis.
inline constexpr std::string_view kRiskAxisName = "risk";

// The risks of "FROM:TO:STEP": FROM + i × STEP for i = 0, 1, ... up to TO,
// each worked out on the decimal digits and rounded to STEP's decimals, TO
// reached within one part in 10^9 of STEP. Each of the three a plain decimal
// above 0 and at most 100, TO not below FROM. Raises ESweepError.
[[nodiscard]] std::vector<std::string> RiskRangeValues(std::string_view range);

// Every sizing mode in the window's order: what "--sizing all" sweeps.
[[nodiscard]] TSweepAxis AllSizingModes();

// At most two axes, no name twice, and no more than kMaxSweepPoints points
// in all. Raises ESweepError.
void CheckSweepAxes(const std::vector<TSweepAxis>& axes);

}  // namespace quorvan
