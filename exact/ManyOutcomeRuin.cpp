#include "exact/ManyOutcomeRuin.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "exact/FlushDenormals.h"
#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

constexpr Extended kOneHundredth = 0.01L;
constexpr std::int64_t kNoLimit = std::int64_t{1} << 62;

// floor(a / b) for b > 0.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

// The largest drop in ticks below `reference` that does not ruin: drops are
// whole numbers and the engine's test is drop > fl(fl(MaxDrawdown ×
// reference) × 0.01L), so it is the floor of that limit, of either sign.
std::int64_t SafeDropTicks(std::int32_t maxDrawdown, std::int64_t reference) {
  const Extended limit =
      static_cast<Extended>(maxDrawdown) * static_cast<Extended>(static_cast<double>(reference)) * kOneHundredth;
  if (limit >= static_cast<Extended>(kNoLimit)) return kNoLimit;
  if (limit <= -static_cast<Extended>(kNoLimit)) return -kNoLimit;
  return static_cast<std::int64_t>(std::floor(limit));
}

// Masses by position, the first cell at position First.
struct TCells {
  std::int64_t First = 0;
  std::vector<double> Mass;

  void Add(std::int64_t position, double mass) {
    if (Mass.empty()) {
      First = position;
      Mass.push_back(mass);
      return;
    }
    if (position < First) {
      Mass.insert(Mass.begin(), static_cast<std::size_t>(First - position), 0.0);
      First = position;
    }
    const auto index = static_cast<std::size_t>(position - First);
    if (index >= Mass.size()) Mass.resize(index + 1, 0.0);
    Mass[index] += mass;
  }

  // Keeps positions from `low` to `high` only.
  void Keep(std::int64_t low, std::int64_t high) {
    if (Mass.empty()) return;
    const std::int64_t last = First + static_cast<std::int64_t>(Mass.size()) - 1;
    if (high < First || low > last || low > high) {
      Mass.clear();
      return;
    }
    if (high < last) Mass.resize(static_cast<std::size_t>(high - First + 1));
    if (low > First) {
      Mass.erase(Mass.begin(), Mass.begin() + static_cast<std::ptrdiff_t>(low - First));
      First = low;
    }
    while (!Mass.empty() && Mass.back() == 0.0) Mass.pop_back();
    const auto live = std::find_if(Mass.begin(), Mass.end(), [](double m) { return m != 0.0; });
    First += live - Mass.begin();
    Mass.erase(Mass.begin(), live);
  }
};

class TManyOutcomeRuin {
public:
  TManyOutcomeRuin(const TManyOutcomeProblem& problem, const TExactRuinBudget& budget,
                   const TExactStopCheck& stopRequested)
      : p_(problem), budget_(budget), stopRequested_(stopRequested) {
    for (const TStepOutcome& o : p_.Outcomes) largestLoss_ = std::max(largestLoss_, -o.Steps);
  }

  TExactRuinRisk Compute() {
    const TFlushDenormals flush;
    // The deposit rule keeps one row, the balance's offset from the deposit;
    // the peak rule one row per peak offset, by the drop below it.
    rows_[0].Add(0, 1.0);
    live_ = 1;
    result_.PeakLiveStates = 1;
    const std::string updatesOver = "over the budget of " + std::to_string(budget_.MaxStateUpdates) + " state updates";
    std::uint64_t nextStopCheck = 0;
    for (std::int32_t trade = 1; trade <= p_.NumTrades && !rows_.empty(); ++trade) {
      if (result_.StateUpdates >= nextStopCheck) {
        if (stopRequested_ && stopRequested_()) return Stopped(kStoppedReason);
        nextStopCheck = result_.StateUpdates + kStopCheckUpdates;
      }
      const std::uint64_t stepUpdates = live_ * p_.Outcomes.size() + rows_.size() * (1 + TExactRuinBudget::kRowUpdates);
      if (result_.StateUpdates + stepUpdates > budget_.MaxStateUpdates) return Stopped(updatesOver);
      result_.StateUpdates += stepUpdates;
      if (p_.FromPeak) {
        StepFromPeak(p_.NumTrades - trade);
      } else {
        StepFromDeposit(p_.NumTrades - trade);
      }
      result_.PeakLiveStates = std::max(result_.PeakLiveStates, live_);
      if (live_ > budget_.MaxLiveStates) {
        return Stopped("over the budget of " + std::to_string(budget_.MaxLiveStates) + " live states");
      }
    }
    result_.RiskPercent = static_cast<double>(100.0L * ruined_);
    return result_;
  }

private:
  TExactRuinRisk Stopped(const std::string& reason) {
    result_.Reason = reason;
    return result_;
  }

  [[nodiscard]] std::int64_t SafeSteps(std::int64_t referenceOffset) const {
    return FloorDivide(SafeDropTicks(p_.MaxDrawdown, p_.Deposit + referenceOffset * p_.StepTicks), p_.StepTicks);
  }

  // Deposit rule: the balance offset o is safe while its drop −o is within
  // the deposit's safe drop; mass so far above that no run of losses in the
  // trades left can reach it is let go.
  void StepFromDeposit(std::int32_t tradesLeft) {
    const std::int64_t lowestSafe = -SafeSteps(0);
    TCells& cells = rows_.begin()->second;
    TCells next;
    for (std::size_t i = 0; i < cells.Mass.size(); ++i) {
      const double mass = cells.Mass[i];
      if (mass == 0.0) continue;
      const std::int64_t offset = cells.First + static_cast<std::int64_t>(i);
      for (const TStepOutcome& o : p_.Outcomes) {
        const std::int64_t moved = offset + o.Steps;
        if (moved < lowestSafe) {
          ruined_ += mass * o.Probability;
        } else {
          next.Add(moved, mass * o.Probability);
        }
      }
    }
    const std::int64_t reach = static_cast<std::int64_t>(tradesLeft) * largestLoss_;
    next.Keep(lowestSafe, lowestSafe + reach - 1);
    live_ = next.Mass.size();
    if (next.Mass.empty()) {
      rows_.clear();
    } else {
      cells = std::move(next);
    }
  }

  // Peak rule: a row per peak offset, its cells by the drop below the peak.
  void StepFromPeak(std::int32_t tradesLeft) {
    std::map<std::int64_t, TCells> next;
    for (const auto& [peak, cells] : rows_) {
      const std::int64_t safe = SafeSteps(peak);
      for (std::size_t i = 0; i < cells.Mass.size(); ++i) {
        const double mass = cells.Mass[i];
        if (mass == 0.0) continue;
        const std::int64_t drop = cells.First + static_cast<std::int64_t>(i);
        for (const TStepOutcome& o : p_.Outcomes) {
          const std::int64_t moved = drop - o.Steps;
          if (moved < 0) {
            // A new peak: a drop of 0, which ruins only below a limit under 0.
            const std::int64_t newPeak = peak - moved;
            if (SafeSteps(newPeak) < 0) {
              ruined_ += mass * o.Probability;
            } else {
              next[newPeak].Add(0, mass * o.Probability);
            }
          } else if (moved > safe) {
            ruined_ += mass * o.Probability;
          } else {
            next[peak].Add(moved, mass * o.Probability);
          }
        }
      }
    }
    // With a limit of 0 or more the safe drop never shrinks as the peak
    // rises, so a drop that the largest loss at every trade left cannot carry
    // past it is safe for good.
    const std::int64_t reach = static_cast<std::int64_t>(tradesLeft) * largestLoss_;
    live_ = 0;
    for (auto it = next.begin(); it != next.end();) {
      const std::int64_t safe = SafeSteps(it->first);
      const std::int64_t lowestAtRisk = p_.MaxDrawdown >= 0 ? std::max<std::int64_t>(0, safe - reach + 1) : 0;
      it->second.Keep(lowestAtRisk, safe);
      if (it->second.Mass.empty()) {
        it = next.erase(it);
      } else {
        live_ += it->second.Mass.size();
        ++it;
      }
    }
    rows_ = std::move(next);
  }

  const TManyOutcomeProblem& p_;
  const TExactRuinBudget& budget_;
  const TExactStopCheck& stopRequested_;
  std::int64_t largestLoss_ = 0;
  std::map<std::int64_t, TCells> rows_;
  std::uint64_t live_ = 0;
  Extended ruined_ = 0.0L;
  TExactRuinRisk result_;
};

}  // namespace

TExactRuinRisk ComputeManyOutcomeRuin(const TManyOutcomeProblem& problem, const TExactRuinBudget& budget,
                                      const TExactStopCheck& stopRequested) {
  return TManyOutcomeRuin(problem, budget, stopRequested).Compute();
}

}  // namespace quorvan
