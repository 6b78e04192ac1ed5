#include "exact/ManyOutcomeRuin.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "exact/FlushDenormals.h"
#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

constexpr std::int64_t kNoLimit = std::int64_t{1} << 62;

// floor(a / b) for b > 0.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

// The largest drop in ticks below `reference` that does not ruin: drops are
// whole numbers and the engine's test is drop > fl(fl(MaxDrawdown ×
// reference) × kOneHundredth), so it is the floor of that limit, of either sign.
std::int64_t SafeDropTicks(std::int32_t maxDrawdown, std::int64_t reference) {
  const Extended limit =
      static_cast<Extended>(maxDrawdown) * static_cast<Extended>(static_cast<double>(reference)) * kOneHundredth;
  if (limit >= static_cast<Extended>(kNoLimit)) return kNoLimit;
  if (limit <= -static_cast<Extended>(kNoLimit)) return -kNoLimit;
  using std::floor;
  return static_cast<std::int64_t>(floor(limit));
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
    lowestStep_ = p_.Outcomes.front().Steps;
    highestStep_ = lowestStep_;
    for (const TStepOutcome& o : p_.Outcomes) {
      lowestStep_ = std::min(lowestStep_, o.Steps);
      highestStep_ = std::max(highestStep_, o.Steps);
    }
    largestLoss_ = std::max<std::int64_t>(0, -lowestStep_);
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
      switch (p_.Ruin) {
        case TRuinRule::rrPeak: StepFromPeak(p_.NumTrades - trade); break;
        case TRuinRule::rrDeposit: StepFromDeposit(p_.NumTrades - trade); break;
      }
      result_.PeakLiveStates = std::max(result_.PeakLiveStates, live_);
      if (live_ > budget_.MaxLiveStates) {
        return Stopped("over the budget of " + std::to_string(budget_.MaxLiveStates) + " live states");
      }
    }
    result_.RiskPercent = static_cast<double>(100 * ruined_);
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

  // next[i + shift] += probability × mass[i] for i in [from, to): the loop
  // where the time goes, one multiply-add per cell.
  static void Spread(const double* mass, std::size_t from, std::size_t to, double probability, double* next,
                     std::ptrdiff_t shift) {
    for (std::size_t i = from; i < to; ++i) next[static_cast<std::ptrdiff_t>(i) + shift] += probability * mass[i];
  }

  static Extended SumOf(const std::vector<double>& mass, std::size_t from, std::size_t to) {
    Extended sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<Extended>(mass[i]);
    return sum;
  }

  // Deposit rule: the balance offset o is safe while its drop −o is within
  // the deposit's safe drop; mass so far above that no run of losses in the
  // trades left can reach it is let go.
  void StepFromDeposit(std::int32_t tradesLeft) {
    const std::int64_t lowestSafe = -SafeSteps(0);
    TCells& cells = rows_.begin()->second;
    const auto size = static_cast<std::int64_t>(cells.Mass.size());
    TCells next;
    next.First = std::max(lowestSafe, cells.First + lowestStep_);
    const std::int64_t last = cells.First + size - 1 + highestStep_;
    if (last >= next.First) next.Mass.assign(static_cast<std::size_t>(last - next.First + 1), 0.0);
    for (const TStepOutcome& o : p_.Outcomes) {
      // Cells that land below the lowest safe offset are ruined.
      const std::int64_t ruinedCells = std::clamp<std::int64_t>(lowestSafe - cells.First - o.Steps, 0, size);
      ruined_ += static_cast<Extended>(o.Probability) *
                 SumOf(cells.Mass, 0, static_cast<std::size_t>(ruinedCells));
      if (ruinedCells < size) {
        Spread(cells.Mass.data(), static_cast<std::size_t>(ruinedCells), static_cast<std::size_t>(size), o.Probability,
               next.Mass.data(), static_cast<std::ptrdiff_t>(cells.First + o.Steps - next.First));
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
    moves_.clear();
    for (const auto& [peak, cells] : rows_) {
      const std::int64_t safe = SafeSteps(peak);
      const auto size = static_cast<std::int64_t>(cells.Mass.size());
      TCells& row = next[peak];
      row.First = std::max<std::int64_t>(0, cells.First - highestStep_);
      const std::int64_t last = std::min(safe, cells.First + size - 1 - lowestStep_);
      if (last >= row.First) row.Mass.assign(static_cast<std::size_t>(last - row.First + 1), 0.0);
      for (const TStepOutcome& o : p_.Outcomes) {
        // Cell i moves to the drop First + i − Steps: below 0 a new peak,
        // above the safe drop a ruin, else a cell of the same row.
        const std::int64_t newPeaks = std::clamp<std::int64_t>(o.Steps - cells.First, 0, size);
        const std::int64_t kept = std::clamp<std::int64_t>(safe + o.Steps - cells.First + 1, newPeaks, size);
        for (std::int64_t i = 0; i < newPeaks; ++i) {
          const double mass = cells.Mass[static_cast<std::size_t>(i)];
          if (mass != 0.0) moves_.push_back({peak + o.Steps - cells.First - i, mass * o.Probability});
        }
        if (kept > newPeaks) {
          Spread(cells.Mass.data(), static_cast<std::size_t>(newPeaks), static_cast<std::size_t>(kept), o.Probability,
                 row.Mass.data(), static_cast<std::ptrdiff_t>(cells.First - o.Steps - row.First));
        }
        ruined_ += static_cast<Extended>(o.Probability) *
                   SumOf(cells.Mass, static_cast<std::size_t>(kept), static_cast<std::size_t>(size));
      }
    }
    // A new peak is a drop of 0, which ruins only below a limit under 0.
    std::sort(moves_.begin(), moves_.end(), [](const TMove& a, const TMove& b) { return a.Peak < b.Peak; });
    for (const TMove& move : moves_) {
      if (SafeSteps(move.Peak) < 0) {
        ruined_ += static_cast<Extended>(move.Mass);
      } else {
        next[move.Peak].Add(0, move.Mass);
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

  struct TMove {
    std::int64_t Peak;
    double Mass;
  };

  const TManyOutcomeProblem& p_;
  const TExactRuinBudget& budget_;
  const TExactStopCheck& stopRequested_;
  std::int64_t largestLoss_ = 0;
  std::int64_t lowestStep_ = 0;
  std::int64_t highestStep_ = 0;
  std::map<std::int64_t, TCells> rows_;
  std::vector<TMove> moves_;
  std::uint64_t live_ = 0;
  Extended ruined_ = 0;
  TExactRuinRisk result_;
};

}  // namespace

TExactRuinRisk ComputeManyOutcomeRuin(const TManyOutcomeProblem& problem, const TExactRuinBudget& budget,
                                      const TExactStopCheck& stopRequested) {
  return TManyOutcomeRuin(problem, budget, stopRequested).Compute();
}

}  // namespace quorvan
