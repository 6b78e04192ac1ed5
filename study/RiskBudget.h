#pragma once
// The risk budget: the largest risk per trade whose risk of ruin stays at or
// below a limit. Its answer is that of the plain scan: play the grid's risks
// in order, one step, two steps, ..., each a single call with the base's
// seed (common random numbers), until a risk's bounds lie wholly above the
// limit; the budget is the largest risk played whose bounds lie wholly at or
// below it. The risk of ruin need not rise with the risk (a dip below the
// limit after a rise counts), so every risk before the first one past the
// limit decides the answer: the search plays them in parallel, taking the
// risks in grid order, and stops handing out risks past the first one that
// ends the scan. Its outcome does not depend on the number of jobs.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statistics/WilsonInterval.h"
#include "study/RiskGrid.h"
#include "study/SampleUncertainty.h"
#include "study/SimulationCall.h"
#include "study/Sweep.h"

namespace quorvan {

// The bounds, in percent, a played risk is judged by: within the budget when
// High <= the limit, past it when Low > the limit. Called from the worker
// threads, so it must be safe to call from several at once. A criterion that
// judges by one figure gives it as both ends.
using TRuinCriterion = std::function<TPercentInterval(const TCallInputs& inputs, const TCallOutcome& outcome)>;

// The 95% Wilson interval of the runs' risk of ruin, the one --details
// prints.
[[nodiscard]] TRuinCriterion SimulationIntervalCriterion();

enum class TRiskStanding {
  // The whole of the bounds at or below the limit.
  rsWithin,
  // The limit inside the bounds.
  rsStraddles,
  // The whole of the bounds above the limit: the scan ends here.
  rsPast,
};

[[nodiscard]] TRiskStanding StandingOf(const TPercentInterval& bounds, double limitPercent);

// How a scan of the grid ended.
enum class TBudgetEnd {
  // The last risk played lies past the limit.
  beLimitPassed,
  // Every risk of the grid was played: none lay past the limit up to the
  // grid's last risk (10000 steps, or 100 percent).
  beGridEnd,
  // The last risk played failed, and the scan cannot judge past it.
  beError,
  // A stop came first: the risks played are those the stop left whole.
  beStopped,
};

// What the scan learns of one risk: its standing when done.
struct TGridProbe {
  TPointStatus Status = TPointStatus::psNotRun;
  TRiskStanding Standing = TRiskStanding::rsStraddles;
};

// Plays risk `index` of the grid (0 for one step).
using TGridProbeFunction = std::function<TGridProbe(std::size_t index)>;

struct TGridScan {
  // The risks 0 to Played - 1 of the grid: the frontier. A failed last
  // risk is in it, a risk a stop kept from finishing is not.
  std::size_t Played = 0;
  // The index of the budget, empty when no risk played lay within.
  std::optional<std::size_t> Budget;
  TBudgetEnd End = TBudgetEnd::beGridEnd;

  friend bool operator==(const TGridScan&, const TGridScan&) = default;
};

// The plain scan, one risk after another on the calling thread: what the
// answer is.
[[nodiscard]] TGridScan ScanGridInOrder(std::size_t gridSize, const TGridProbeFunction& probe);

// The same answer with `jobs` risks played at once (1 or more): `probe` is
// called from several threads, at most once per index, for every index
// before the one that ends the scan and for a few past it whose outcomes are
// not used.
[[nodiscard]] TGridScan ScanGrid(std::size_t gridSize, int jobs, const TGridProbeFunction& probe);

struct TRiskBudgetPlan {
  // Percent sizing; its risk is replaced by each risk of the grid.
  TCallInputs Base;
  TRiskGrid Grid{kDefaultRiskStep};
  // The most risk of ruin the budget allows, in percent.
  double MaxRuinPercent = 5.0;
  // Empty for SimulationIntervalCriterion.
  TRuinCriterion Criterion;
  // When set, every risk also plays the samples of its strategy (in the
  // search's arena; Jobs is not read), each risk the same drawn lists or
  // weighed percents, for a criterion such as SampleRuinCriterion to judge
  // by; the search by the simulation's interval alone is then played too.
  std::optional<TSampleSettings> Sample;
};

struct TBudgetRisk {
  // The risk as --risk would be given it.
  std::string Risk;
  TPointOutcome Point;
  // The criterion's bounds and the standing they give, when done.
  std::optional<TPercentInterval> Bounds;
  std::optional<TRiskStanding> Standing;
};

// What the simulation's interval alone would have answered, beside a
// search judged by the samples: that search played on its own, whose risks
// are the same single calls.
struct TIntervalBudget {
  // The budget's risk, empty without one; played as the frontier's risks.
  std::optional<TBudgetRisk> Budget;
  std::size_t Played = 0;
  TBudgetEnd End = TBudgetEnd::beGridEnd;
};

struct TRiskBudgetOutcome {
  // Every risk played, in grid order.
  std::vector<TBudgetRisk> Frontier;
  // Indices into Frontier.
  std::optional<std::size_t> Budget;
  // The risk with the highest median ending balance among those up to the
  // budget, the lower risk on a tie; set with the budget.
  std::optional<std::size_t> BestMedian;
  TBudgetEnd End = TBudgetEnd::beGridEnd;
  // The grid's size, what a progress line counts up to.
  std::size_t GridSize = 0;
  // With the plan's samples, when the search was not cut short.
  std::optional<TIntervalBudget> IntervalAlone;
};

// The base inputs with the risk `risk` (a decimal text) in place of theirs:
// the inputs of a single call with --risk `risk`.
[[nodiscard]] TCallInputs RiskInputs(const TCallInputs& base, std::string_view risk);

// Runs the search; each risk a point as RunSweep runs one, with
// settings.Work. The monitor counts every risk played, those past the end
// too, but not those of the search by the interval alone. Errors other than
// a risk's conversion error or fault propagate.
[[nodiscard]] TRiskBudgetOutcome RunRiskBudget(const TRiskBudgetPlan& plan, const TSweepSettings& settings,
                                               TSweepMonitor& monitor);

}  // namespace quorvan
