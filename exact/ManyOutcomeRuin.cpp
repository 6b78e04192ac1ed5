#include "exact/ManyOutcomeRuin.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "exact/FlushDenormals.h"
#include "exact/WholeDivision.h"
#include "exact/WorkLowerBound.h"
#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

constexpr std::int64_t kNoLimit = std::int64_t{1} << 62;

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
    // What was cut is no longer counted as held, so it is not kept either.
    Mass.shrink_to_fit();
  }
};

// Thrown from within a step, the sort of its moves included, when the stop
// check answers true.
struct TStopAsked {};

// A row's map node and the bookkeeping of its cells take about as much
// memory as this many states, and are counted so.
constexpr std::uint64_t kRowStates = 8;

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
      if (o.Steps > 0) ++rising_;
    }
    largestLoss_ = std::max<std::int64_t>(0, -lowestStep_);
  }

  TExactRuinRisk Compute() {
    const TFlushDenormals flush;
    try {
      return Run();
    } catch (const TStopAsked&) {
      return Stopped(kStoppedReason);
    }
  }

private:
  TExactRuinRisk Run() {
    // The outcomes are held beside the states, and count with them.
    if (p_.Outcomes.size() >= budget_.MaxLiveStates || !Hold(p_.Outcomes.size() + kRowStates + 1)) {
      return OverLiveStates();
    }
    const std::string updatesOver = "over the budget of " + std::to_string(budget_.MaxStateUpdates) + " state updates";
    if (p_.Ruin == TRuinRule::rrDeposit && DepositWorkPassesBudget()) {
      Work(0);
      return Stopped(updatesOver);
    }
    // The deposit rule keeps one row, the balance's offset from the deposit;
    // the peak rule one row per peak offset, by the drop below it.
    rows_[0].Add(0, 1.0);
    live_ = 1;
    for (std::int32_t trade = 1; trade <= p_.NumTrades && !rows_.empty(); ++trade) {
      Work(0);
      const std::uint64_t stepUpdates = live_ * p_.Outcomes.size() + rows_.size() * (1 + TExactRuinBudget::kRowUpdates);
      if (result_.StateUpdates + stepUpdates > budget_.MaxStateUpdates) return Stopped(updatesOver);
      result_.StateUpdates += stepUpdates;
      bool withinBudget = false;
      switch (p_.Ruin) {
        case TRuinRule::rrPeak: withinBudget = StepFromPeak(p_.NumTrades - trade); break;
        case TRuinRule::rrDeposit: withinBudget = StepFromDeposit(p_.NumTrades - trade); break;
      }
      if (!withinBudget) return OverLiveStates();
    }
    result_.RiskPercent = static_cast<double>(100 * ruined_);
    return result_;
  }

  // True when the deposit rule's trades are sure to pass the budget of
  // updates before the last (WorkLowerBound.h): refused before it starts.
  [[nodiscard]] bool DepositWorkPassesBudget() const {
    TManyOutcomeDepositWork work;
    for (const TStepOutcome& o : p_.Outcomes) {
      work.Steps.push_back(o.Steps);
      work.Probabilities.push_back(o.Probability);
    }
    work.LowestSafe = -SafeSteps(0);
    work.NumTrades = p_.NumTrades;
    work.RowStates = kRowStates;
    return ManyOutcomeDepositWorkPassesBudget(work, budget_);
  }

  TExactRuinRisk Stopped(const std::string& reason) {
    result_.Reason = reason;
    return result_;
  }

  TExactRuinRisk OverLiveStates() {
    return Stopped("over the budget of " + std::to_string(budget_.MaxLiveStates) + " live states");
  }

  // Counts `states` more as held, before they are allocated; false, counting
  // nothing, when that would pass the budget.
  [[nodiscard]] bool Hold(std::uint64_t states) {
    if (states > budget_.MaxLiveStates - held_) return false;
    held_ += states;
    result_.PeakLiveStates = std::max(result_.PeakLiveStates, held_);
    return true;
  }

  void Release(std::uint64_t states) { held_ -= states; }

  // Counts work done within a step and asks the stop check about every
  // kStopCheckUpdates units of it, so that no step, however large, keeps a
  // stop waiting.
  void Work(std::uint64_t units) {
    work_ += units;
    if (work_ >= nextStopCheck_) PollStop();
  }

  void PollStop() {
    nextStopCheck_ = work_ + kStopCheckUpdates;
    if (stopRequested_ && stopRequested_()) throw TStopAsked{};
  }

  [[nodiscard]] std::int64_t SafeSteps(std::int64_t referenceOffset) const {
    return FloorDivide(SafeDropTicks(p_.MaxDrawdown, p_.Deposit + referenceOffset * p_.StepTicks), p_.StepTicks);
  }

  // With a limit of 0 or more the safe drop never shrinks as the peak rises,
  // so a drop that the largest loss at every trade left cannot carry past it
  // is safe for good: the lowest drop still at risk below a peak whose safe
  // drop is `safe`.
  [[nodiscard]] std::int64_t LowestAtRisk(std::int64_t safe, std::int64_t reach) const {
    return p_.MaxDrawdown >= 0 ? std::max<std::int64_t>(0, safe - reach + 1) : 0;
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
  // trades left can reach it is let go. Only the offsets that are kept are
  // allocated. False when the new row passes the budget.
  [[nodiscard]] bool StepFromDeposit(std::int32_t tradesLeft) {
    const std::int64_t lowestSafe = -SafeSteps(0);
    const std::int64_t reach = static_cast<std::int64_t>(tradesLeft) * largestLoss_;
    TCells& cells = rows_.begin()->second;
    const auto size = static_cast<std::int64_t>(cells.Mass.size());
    TCells next;
    next.First = std::max(lowestSafe, cells.First + lowestStep_);
    const std::int64_t last = std::min(cells.First + size - 1 + highestStep_, lowestSafe + reach - 1);
    if (last >= next.First) {
      const auto width = static_cast<std::uint64_t>(last - next.First) + 1;
      if (!Hold(width)) return false;
      next.Mass.assign(width, 0.0);
    }
    for (const TStepOutcome& o : p_.Outcomes) {
      // Cells that land below the lowest safe offset are ruined, those above
      // the last kept one let go.
      const std::int64_t ruinedCells = std::clamp<std::int64_t>(lowestSafe - cells.First - o.Steps, 0, size);
      ruined_ += static_cast<Extended>(o.Probability) *
                 SumOf(cells.Mass, 0, static_cast<std::size_t>(ruinedCells));
      const std::int64_t keptEnd = std::clamp<std::int64_t>(last - cells.First - o.Steps + 1, ruinedCells, size);
      if (keptEnd > ruinedCells) {
        Spread(cells.Mass.data(), static_cast<std::size_t>(ruinedCells), static_cast<std::size_t>(keptEnd),
               o.Probability, next.Mass.data(), static_cast<std::ptrdiff_t>(cells.First + o.Steps - next.First));
      }
      Work(static_cast<std::uint64_t>(size) + 1);
    }
    const std::uint64_t allocated = next.Mass.size();
    next.Keep(lowestSafe, lowestSafe + reach - 1);
    Release(static_cast<std::uint64_t>(size) + allocated - next.Mass.size());
    live_ = next.Mass.size();
    if (next.Mass.empty()) {
      rows_.clear();
    } else {
      cells = std::move(next);
    }
    return true;
  }

  // True when the trade about to be taken under the peak rule would pass the
  // budget of live states while its rows take it, found without taking it.
  // What that loop holds is known beforehand: each row holds kRowStates and
  // the width it allocates, both set by the row's first drop, its size and
  // its safe drop alone, and one state per move to a new peak, one for each
  // rising outcome and each cell of nonzero mass within that outcome's
  // reach of the peak; the row's own cells are let go once it has taken the
  // trade. Holding only grows within a row, so the loop fails exactly when
  // what is held by the end of some row's moves passes the budget. Replaying
  // those holds reads no more than the cells near each peak, not a product
  // per cell and outcome, and an upper bound first, a few operations per
  // row, spares even that where the trade cannot come near the budget.
  [[nodiscard]] bool TradeWouldPassTheLiveStates(std::int64_t reach) const {
    const auto allocated = [this, reach](std::int64_t peak, const TCells& cells) {
      const std::int64_t safe = SafeSteps(peak);
      const auto size = static_cast<std::int64_t>(cells.Mass.size());
      const std::int64_t first = std::max({std::int64_t{0}, cells.First - highestStep_, LowestAtRisk(safe, reach)});
      const std::int64_t last = std::min(safe, cells.First + size - 1 - lowestStep_);
      return static_cast<std::uint64_t>(std::max<std::int64_t>(0, last - first + 1));
    };
    const auto nearPeak = [this](const TCells& cells) {
      return std::clamp<std::int64_t>(highestStep_ - cells.First, 0, static_cast<std::int64_t>(cells.Mass.size()));
    };
    std::uint64_t most = held_;
    for (const auto& [peak, cells] : rows_) {
      most += kRowStates + allocated(peak, cells) + rising_ * static_cast<std::uint64_t>(nearPeak(cells));
    }
    if (most <= budget_.MaxLiveStates) return false;

    std::uint64_t held = held_;
    std::vector<std::uint64_t> nonzeroBefore;
    for (const auto& [peak, cells] : rows_) {
      const std::int64_t near = nearPeak(cells);
      nonzeroBefore.assign(static_cast<std::size_t>(near) + 1, 0);
      for (std::int64_t i = 0; i < near; ++i) {
        const auto at = static_cast<std::size_t>(i);
        nonzeroBefore[at + 1] = nonzeroBefore[at] + (cells.Mass[at] != 0.0 ? 1 : 0);
      }
      std::uint64_t moves = 0;
      for (const TStepOutcome& o : p_.Outcomes) {
        moves += nonzeroBefore[static_cast<std::size_t>(std::clamp<std::int64_t>(o.Steps - cells.First, 0, near))];
      }
      held += kRowStates + allocated(peak, cells) + moves;
      if (held > budget_.MaxLiveStates) return true;
      held -= cells.Mass.size() + kRowStates;
    }
    return false;
  }

  // Peak rule: a row per peak offset, its cells by the drop below the peak.
  // Each row is let go once it has taken the trade, and only the drops that
  // stay at risk are allocated. False when the new rows and the moves to new
  // peaks pass the budget.
  [[nodiscard]] bool StepFromPeak(std::int32_t tradesLeft) {
    const std::int64_t reach = static_cast<std::int64_t>(tradesLeft) * largestLoss_;
    // Every row whose drop of 0 holds mass sends some to a new peak with
    // every rising outcome, and the moves are held with the outcomes and a
    // new row for each row until the last row has taken the trade: when those
    // alone pass the budget, the step would, and nothing need be spent on
    // finding that out.
    std::uint64_t atPeak = 0;
    for (const auto& entry : rows_) atPeak += entry.second.First == 0 ? 1 : 0;
    const std::uint64_t room = budget_.MaxLiveStates - p_.Outcomes.size() - rows_.size() * kRowStates;
    if (atPeak > 0 && rising_ > room / atPeak) return false;
    if (TradeWouldPassTheLiveStates(reach)) return false;
    std::map<std::int64_t, TCells> next;
    std::vector<TMove> moves;
    for (auto it = rows_.begin(); it != rows_.end(); it = rows_.erase(it)) {
      const std::int64_t peak = it->first;
      const TCells& cells = it->second;
      const std::int64_t safe = SafeSteps(peak);
      const auto size = static_cast<std::int64_t>(cells.Mass.size());
      if (!Hold(kRowStates)) return false;
      TCells& row = next[peak];
      row.First = std::max({std::int64_t{0}, cells.First - highestStep_, LowestAtRisk(safe, reach)});
      const std::int64_t last = std::min(safe, cells.First + size - 1 - lowestStep_);
      if (last >= row.First) {
        const auto width = static_cast<std::uint64_t>(last - row.First) + 1;
        if (!Hold(width)) return false;
        row.Mass.assign(width, 0.0);
      }
      for (const TStepOutcome& o : p_.Outcomes) {
        // Cell i moves to the drop First + i − Steps: below 0 a new peak,
        // above the safe drop a ruin, else a cell of the same row (below the
        // row's first drop, safe for good).
        const std::int64_t newPeaks = std::clamp<std::int64_t>(o.Steps - cells.First, 0, size);
        const std::int64_t kept = std::clamp<std::int64_t>(safe + o.Steps - cells.First + 1, newPeaks, size);
        for (std::int64_t i = 0; i < newPeaks; ++i) {
          const double mass = cells.Mass[static_cast<std::size_t>(i)];
          if (mass == 0.0) continue;
          if (!Hold(1)) return false;
          moves.push_back({peak + o.Steps - cells.First - i, mass * o.Probability});
        }
        const std::int64_t from = std::clamp<std::int64_t>(row.First + o.Steps - cells.First, newPeaks, kept);
        if (kept > from) {
          Spread(cells.Mass.data(), static_cast<std::size_t>(from), static_cast<std::size_t>(kept), o.Probability,
                 row.Mass.data(), static_cast<std::ptrdiff_t>(cells.First - o.Steps - row.First));
        }
        ruined_ += static_cast<Extended>(o.Probability) *
                   SumOf(cells.Mass, static_cast<std::size_t>(kept), static_cast<std::size_t>(size));
        Work(static_cast<std::uint64_t>(size) + 1);
      }
      Release(static_cast<std::uint64_t>(size) + kRowStates);
    }
    // A new peak is a drop of 0, which ruins only below a limit under 0, and
    // is safe for good where even that drop is out of reach.
    // A sort long enough to keep a stop waiting asks about it as it goes; the
    // order is the same either way.
    const auto byPeak = [](const TMove& a, const TMove& b) { return a.Peak < b.Peak; };
    if (moves.size() < kStopCheckUpdates / 64) {
      std::sort(moves.begin(), moves.end(), byPeak);
      Work(16 * moves.size());
    } else {
      std::sort(moves.begin(), moves.end(), [this, &byPeak](const TMove& a, const TMove& b) {
        Work(1);
        return byPeak(a, b);
      });
    }
    // The moves come in order of their peaks: each peak's safe drop and row
    // are looked up once.
    std::int64_t placedPeak = 0;
    std::int64_t placedSafe = 0;
    auto placedRow = next.end();
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const TMove& move = moves[i];
      Work(1);
      if (i == 0 || move.Peak != placedPeak) {
        placedPeak = move.Peak;
        placedSafe = SafeSteps(placedPeak);
        placedRow = next.lower_bound(placedPeak);
        if (placedRow != next.end() && placedRow->first != placedPeak) placedRow = next.end();
      }
      if (placedSafe < 0) {
        ruined_ += static_cast<Extended>(move.Mass);
      } else if (LowestAtRisk(placedSafe, reach) == 0) {
        if (placedRow == next.end()) {
          if (!Hold(kRowStates + 1)) return false;
          placedRow = next.try_emplace(placedPeak).first;
        } else {
          const TCells& cells = placedRow->second;
          if (!Hold(static_cast<std::uint64_t>(cells.Mass.empty() ? 1 : std::max<std::int64_t>(0, cells.First)))) {
            return false;
          }
        }
        placedRow->second.Add(0, move.Mass);
      }
    }
    Release(moves.size());
    std::vector<TMove>().swap(moves);
    live_ = 0;
    for (auto it = next.begin(); it != next.end();) {
      const std::int64_t safe = SafeSteps(it->first);
      const std::uint64_t allocated = it->second.Mass.size();
      it->second.Keep(LowestAtRisk(safe, reach), safe);
      Release(allocated - it->second.Mass.size());
      if (it->second.Mass.empty()) {
        Release(kRowStates);
        it = next.erase(it);
      } else {
        live_ += it->second.Mass.size();
        ++it;
      }
    }
    rows_ = std::move(next);
    return true;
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
  std::uint64_t rising_ = 0;
  std::map<std::int64_t, TCells> rows_;
  std::uint64_t live_ = 0;
  // Everything held at the moment, in states: the outcomes, the rows and
  // the moves to new peaks.
  std::uint64_t held_ = 0;
  std::uint64_t work_ = 0;
  std::uint64_t nextStopCheck_ = 0;
  Extended ruined_ = 0;
  TExactRuinRisk result_;
};

}  // namespace

TExactRuinRisk ComputeManyOutcomeRuin(const TManyOutcomeProblem& problem, const TExactRuinBudget& budget,
                                      const TExactStopCheck& stopRequested) {
  return TManyOutcomeRuin(problem, budget, stopRequested).Compute();
}

}  // namespace quorvan
