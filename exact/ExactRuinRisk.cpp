#include "exact/ExactRuinRisk.h"

#include "simulation/TargetFeatures.h"

#if QUORVAN_USE_SSE2
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exact/ExactChallenge.h"
#include "exact/FlushDenormals.h"
#include "exact/ManyOutcomeRuin.h"
#include "exact/PercentRuin.h"
#include "exact/SafeDrop.h"
#include "exact/WorkLowerBound.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/LotDivision.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

constexpr std::uint64_t kTwoPow53 = std::uint64_t{1} << 53;

// The probability mass of all runs that share one running peak, by the
// number of trades that took the higher outcome: Cells[i] belongs to
// FirstHigh + i of them.
struct TPeakRow {
  std::int64_t SafeDrop = 0;
  std::int64_t FirstHigh = 0;
  std::vector<double> Cells;
};

// Mass that reached a new peak during a step, to be added to that peak's row
// once every row has taken the step.
struct TMove {
  std::int64_t Peak = 0;
  std::int64_t High = 0;
  double Mass = 0.0;
};

// Drops zero cells at both ends of a row.
void TrimZeros(TPeakRow& row) {
  auto& cells = row.Cells;
  while (!cells.empty() && cells.back() == 0.0) cells.pop_back();
  const auto firstLive = std::find_if(cells.begin(), cells.end(), [](double mass) { return mass != 0.0; });
  const auto leading = firstLive - cells.begin();
  if (leading > 0) {
    cells.erase(cells.begin(), firstLive);
    row.FirstHigh += leading;
  }
}

// Adds `mass` to the cell of `high` trades with the higher outcome, widening
// the row with zeros as needed.
void AddMass(TPeakRow& row, std::int64_t high, double mass) {
  auto& cells = row.Cells;
  if (cells.empty()) {
    row.FirstHigh = high;
    cells.push_back(mass);
    return;
  }
  if (high < row.FirstHigh) {
    cells.insert(cells.begin(), static_cast<std::size_t>(row.FirstHigh - high), 0.0);
    row.FirstHigh = high;
  }
  const auto index = static_cast<std::size_t>(high - row.FirstHigh);
  if (index >= cells.size()) cells.resize(index + 1, 0.0);
  cells[index] += mass;
}

// The dynamic programme over (peak, balance) for one lot per trade. Offsets
// are taken from the deposit: after t trades of which k took the higher
// outcome, the balance offset is k × high + (t − k) × low, and the peak
// offset never falls below 0.
class TOneLotRuin {
public:
  TOneLotRuin(const TSimulationParams& params, const TExactRuinBudget& budget, const TExactStopCheck& stopRequested)
      : params_(params), budget_(budget), stopRequested_(stopRequested) {
    const std::int64_t win = params.AvgProfit;
    const std::int64_t loss = -static_cast<std::int64_t>(params.AvgLoss);
    const double pWin = TradeWinProbability(params.PercWins);
    const double pLoss = 1.0 - pWin;  // exact: pWin is a multiple of 2^-31
    high_ = std::max(win, loss);
    low_ = std::min(win, loss);
    if (win == loss) {
      // Every trade moves the balance alike, whatever the draw.
      pHigh_ = 1.0;
      pLow_ = 0.0;
    } else if (win > loss) {
      pHigh_ = pWin;
      pLow_ = pLoss;
    } else {
      pHigh_ = pLoss;
      pLow_ = pWin;
    }
  }

  TExactRuinRisk Compute() {
    TFlushDenormals flush;
    TPeakRow& start = NewRow(0, LargestSafeDrop(params_.MaxDrawdown, Balance(0)));
    start.FirstHigh = 0;
    start.Cells.push_back(1.0);
    liveStates_ = 1;
    result_.PeakLiveStates = 1;

    const std::string updatesOver = "over the budget of " + std::to_string(budget_.MaxStateUpdates) + " state updates";
    std::uint64_t nextStopCheck = 0;
    for (std::int64_t trades = 1; trades <= params_.NumTrades && !rows_.empty(); ++trades) {
      if (result_.StateUpdates >= nextStopCheck) {
        if (stopRequested_ && stopRequested_()) return Stopped(kStoppedReason);
        nextStopCheck = result_.StateUpdates + kStopCheckUpdates;
      }
      // Each row takes one more cell than it holds, plus its bookkeeping.
      const std::uint64_t stepUpdates = liveStates_ + rows_.size() * (1 + TExactRuinBudget::kRowUpdates);
      if (result_.StateUpdates + stepUpdates > budget_.MaxStateUpdates) return Stopped(updatesOver);
      result_.StateUpdates += stepUpdates;
      Step(trades);
      result_.StateUpdates += moves_.size() * TExactRuinBudget::kMoveUpdates;
      if (result_.StateUpdates > budget_.MaxStateUpdates) return Stopped(updatesOver);
      result_.PeakLiveStates = std::max(result_.PeakLiveStates, liveStates_);
      if (liveStates_ > budget_.MaxLiveStates) {
        return Stopped("over the budget of " + std::to_string(budget_.MaxLiveStates) + " live states");
      }
    }
    result_.RiskPercent = static_cast<double>(100 * ruined_);
    return result_;
  }

private:
  using TRows = std::unordered_map<std::int64_t, TPeakRow>;

  // A new, empty row for `peak`. Rows come and go at every step, so their
  // map nodes and cell storage are kept for reuse rather than freed.
  TPeakRow& NewRow(std::int64_t peak, std::int64_t safeDrop) {
    TRows::iterator it;
    if (spareRows_.empty()) {
      it = rows_.try_emplace(peak).first;
    } else {
      TRows::node_type node = std::move(spareRows_.back());
      spareRows_.pop_back();
      node.key() = peak;
      it = rows_.insert(std::move(node)).position;
    }
    it->second.SafeDrop = safeDrop;
    return it->second;
  }

  // Removes an emptied row, keeping its node; returns the next row.
  TRows::iterator RetireRow(TRows::iterator it) {
    const auto next = std::next(it);
    spareRows_.push_back(rows_.extract(it));
    return next;
  }

  [[nodiscard]] double Balance(std::int64_t offset) const {
    return static_cast<double>(static_cast<std::int64_t>(params_.Deposit) + offset);
  }

  TExactRuinRisk Stopped(const std::string& reason) {
    result_.Reason = reason;
    return result_;
  }

  // new[k] = pLow × old[k] + pHigh × old[k − 1], one cell longer at the top.
  // From the top down, so every old value is read before it is overwritten
  // (two cells at a time with SSE2, one at a time elsewhere: each cell is
  // the same two products and one sum); this loop is where the time goes.
  void SplitOutcomes(std::vector<double>& cells) const {
    cells.push_back(0.0);
    double* const mass = cells.data();
    std::size_t top = cells.size() - 1;
#if QUORVAN_USE_SSE2
    const __m128d pLow = _mm_set1_pd(pLow_);
    const __m128d pHigh = _mm_set1_pd(pHigh_);
    for (; top >= 2; top -= 2) {
      const __m128d stay = _mm_loadu_pd(mass + top - 1);
      const __m128d rise = _mm_loadu_pd(mass + top - 2);
      _mm_storeu_pd(mass + top - 1, _mm_add_pd(_mm_mul_pd(pLow, stay), _mm_mul_pd(pHigh, rise)));
    }
#else
    for (; top >= 1; --top) mass[top] = pLow_ * mass[top] + pHigh_ * mass[top - 1];
#endif
    if (top == 1) mass[1] = pLow_ * mass[1] + pHigh_ * mass[0];
    mass[0] *= pLow_;
  }

  // Every run takes trade number `trades`: the mass of each cell splits into
  // its two outcomes, mass above its row's peak moves to the row of its new
  // peak, and mass that dropped further than its row allows is ruined.
  void Step(std::int64_t trades) {
    const std::int64_t spread = high_ - low_;
    const std::int64_t base = trades * low_;
    moves_.clear();
    liveStates_ = 0;
    for (auto it = rows_.begin(); it != rows_.end();) {
      const std::int64_t peak = it->first;
      TPeakRow& row = it->second;
      auto& cells = row.Cells;
      SplitOutcomes(cells);

      // The balance rises with the cell index: new peaks are at the top end,
      // ruins at the bottom end.
      while (!cells.empty()) {
        const std::int64_t high = row.FirstHigh + static_cast<std::int64_t>(cells.size()) - 1;
        const std::int64_t balance = base + high * spread;
        if (balance <= peak) break;
        if (cells.back() != 0.0) moves_.push_back({balance, high, cells.back()});
        cells.pop_back();
      }
      std::size_t safe = 0;
      for (; safe < cells.size(); ++safe) {
        const std::int64_t balance = base + (row.FirstHigh + static_cast<std::int64_t>(safe)) * spread;
        if (peak - balance <= row.SafeDrop) break;
        ruined_ += static_cast<Extended>(cells[safe]);
      }
      cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(safe));
      row.FirstHigh += static_cast<std::int64_t>(safe);
      TrimZeros(row);

      if (cells.empty()) {
        it = RetireRow(it);
      } else {
        liveStates_ += cells.size();
        ++it;
      }
    }

    for (const TMove& move : moves_) {
      auto it = rows_.find(move.Peak);
      TPeakRow* row = nullptr;
      if (it != rows_.end()) {
        row = &it->second;
      } else {
        const std::int64_t safeDrop = LargestSafeDrop(params_.MaxDrawdown, Balance(move.Peak));
        if (safeDrop < 0) {
          // Even a drop of 0 ruins at this peak.
          ruined_ += static_cast<Extended>(move.Mass);
          continue;
        }
        row = &NewRow(move.Peak, safeDrop);
      }
      const std::size_t before = row->Cells.size();
      AddMass(*row, move.High, move.Mass);
      liveStates_ += row->Cells.size() - before;
    }
  }

  const TSimulationParams& params_;
  const TExactRuinBudget& budget_;
  const TExactStopCheck& stopRequested_;
  std::int64_t high_ = 0;
  std::int64_t low_ = 0;
  double pHigh_ = 0.0;
  double pLow_ = 0.0;
  TRows rows_;
  std::vector<TRows::node_type> spareRows_;
  std::vector<TMove> moves_;
  std::uint64_t liveStates_ = 0;
  Extended ruined_ = 0;
  TExactRuinRisk result_;
};

// The two outcomes under the peak rule, as TOneLotRuin takes them: true when
// that computation is sure to pass its budget of updates, and refused
// before it starts (WorkLowerBound.h).
bool OneLotWorkPassesBudget(const TSimulationParams& params, const TExactRuinBudget& budget) {
  const std::int64_t win = params.AvgProfit;
  const std::int64_t loss = -static_cast<std::int64_t>(params.AvgLoss);
  if (win == loss) return false;
  const double pWin = TradeWinProbability(params.PercWins);
  TTwoOutcomeWork work;
  work.High = std::max(win, loss);
  work.Low = std::min(win, loss);
  work.PHigh = win > loss ? pWin : 1.0 - pWin;
  work.PLow = win > loss ? 1.0 - pWin : pWin;
  work.NumTrades = params.NumTrades;
  work.LimitGrowsWithThePeak = params.MaxDrawdown >= 0;
  const auto deposit = static_cast<std::int64_t>(params.Deposit);
  // The bound asks for peaks mostly in order: each from the one before.
  const TSafeDropAt safeDrop = [&params, deposit, last = std::int64_t{-1}](std::int64_t offset) mutable {
    last = LargestSafeDropNear(params.MaxDrawdown, static_cast<double>(deposit + offset), last);
    return last;
  };
  return TwoOutcomePeakWorkPassesBudget(work, safeDrop, budget);
}

// What the computation would say once it passed its budget of updates,
// said before it starts; a stop asked for first is still a stop.
TExactRuinRisk OverTheUpdatesAtOnce(const TExactRuinBudget& budget, const TExactStopCheck& stopRequested) {
  TExactRuinRisk result;
  if (stopRequested && stopRequested()) {
    result.Reason = kStoppedReason;
  } else {
    result.Reason = "over the budget of " + std::to_string(budget.MaxStateUpdates) + " state updates";
  }
  return result;
}

}  // namespace

double TradeWinProbability(std::int32_t percWins) {
  if (percWins <= 0) return 0.0;
  if (percWins >= 100) return 1.0;
  // 2^31 = 100 × 21474836 + 48: remainders 0 .. 47 occur once more.
  constexpr std::uint64_t kFullCycles = 21474836;
  constexpr std::uint64_t kShortCycle = 48;
  const auto wins = static_cast<std::uint64_t>(percWins);
  const std::uint64_t count = wins * kFullCycles + std::min(wins, kShortCycle);
  return static_cast<double>(count) / 2147483648.0;
}

namespace {

// The chance of each entry of a list of n: the generator outputs v in
// 0 .. 2^31 − 1 with v mod n equal to its place, over 2^31, equal entries
// adding up. Exact in doubles: each count is below 2^31.
std::vector<TStepOutcome> ListOutcomes(const TTradeList& list, std::int64_t step) {
  const auto n = static_cast<std::uint64_t>(list.Ticks.size());
  constexpr std::uint64_t kOutputs = std::uint64_t{1} << 31U;
  // Sorted pairs rather than a map: a list of a million distinct entries
  // takes a quarter of the memory and a fraction of the time.
  std::vector<std::pair<std::int64_t, std::uint64_t>> counts(n);
  for (std::uint64_t i = 0; i < n; ++i) counts[i] = {list.Ticks[i] / step, (kOutputs - 1 - i) / n + 1};
  std::sort(counts.begin(), counts.end());
  std::vector<TStepOutcome> outcomes;
  for (std::size_t i = 0; i < counts.size();) {
    const std::int64_t steps = counts[i].first;
    std::uint64_t count = 0;
    for (; i < counts.size() && counts[i].first == steps; ++i) count += counts[i].second;
    outcomes.push_back({steps, static_cast<double>(count) / static_cast<double>(kOutputs)});
  }
  return outcomes;
}

}  // namespace

TExactRuinRisk ComputeExactRuinRisk(const TSimulationParams& params, TSizingMode mode,
                                    const TExactRuinBudget& budget, const TExactStopCheck& stopRequested) {
  return ComputeExactRuinRisk(params, mode, TRunRules{}, budget, stopRequested);
}

TExactRuinRisk ComputeExactRuinRisk(const TSimulationParams& params, TSizingMode mode, const TRunRules& rules,
                                    const TExactRuinBudget& budget, const TExactStopCheck& stopRequested) {
  // A challenge's runs are ruined by any of its rules.
  if (rules.Challenge) return ExactChallengeRuin(ComputeExactChallenge(params, mode, rules, budget, stopRequested));
  if (rules.PercentRisk) return ComputePercentRuinRisk(params, rules, budget, stopRequested);
  TExactRuinRisk result;
  // Each trade then moves the balance by one of a few amounts, whatever the
  // balance.
  const TSizingRule rule = SizingRule(mode);
  if (!AlwaysOneLot(rule)) {
    result.Reason = "the sizing is " + std::string(rule.Caption) + ", not None";
    return result;
  }
  const TTradeList* list = rules.TradeList.get();
  if (list != nullptr && rules.Block != 1) {
    result.Reason = "the trades are drawn in blocks, not one by one";
    return result;
  }
  if (rules.TradeDayStarts != nullptr) {
    result.Reason = "the trades are drawn by whole days, not one by one";
    return result;
  }
  if (params.NumTrades <= 0) {
    result.RiskPercent = 0.0;
    return result;
  }
  // The amounts in ticks, and the balances within the exact range of the
  // engine's doubles, 2^53.
  std::vector<std::int64_t> amounts;
  if (list != nullptr) {
    amounts = list->Ticks;
  } else {
    amounts = {params.AvgProfit, -static_cast<std::int64_t>(params.AvgLoss)};
  }
  const std::int64_t scale = list != nullptr ? list->Scale() : 1;
  std::uint64_t largestAmount = 0;
  for (const std::int64_t amount : amounts) {
    largestAmount = std::max(largestAmount, static_cast<std::uint64_t>(std::abs(amount)));
  }
  const std::int64_t deposit = static_cast<std::int64_t>(params.Deposit) * scale;
  const TUint128 reach = static_cast<TUint128>(static_cast<std::uint64_t>(std::abs(deposit))) +
                         static_cast<TUint128>(static_cast<std::uint64_t>(params.NumTrades)) * largestAmount;
  if (reach > kTwoPow53) {
    result.Reason = "the balances can pass 2^53, beyond the exact range of a double";
    return result;
  }
  switch (rules.Ruin) {
    case TRuinRule::rrPeak:
      // The two outcomes under the peak rule have a model of their own.
      if (list == nullptr) {
        if (OneLotWorkPassesBudget(params, budget)) return OverTheUpdatesAtOnce(budget, stopRequested);
        return TOneLotRuin(params, budget, stopRequested).Compute();
      }
      break;
    case TRuinRule::rrDeposit: break;
  }

  TManyOutcomeProblem problem;
  problem.Deposit = deposit;
  problem.MaxDrawdown = params.MaxDrawdown;
  problem.NumTrades = params.NumTrades;
  problem.Ruin = rules.Ruin;
  // Balances move in steps of the amounts' greatest common divisor.
  std::int64_t step = 0;
  for (const std::int64_t amount : amounts) step = std::gcd(step, amount);
  problem.StepTicks = step == 0 ? 1 : step;
  if (list != nullptr) {
    problem.Outcomes = ListOutcomes(*list, problem.StepTicks);
  } else {
    const double pWin = TradeWinProbability(params.PercWins);
    problem.Outcomes = {{amounts[0] / problem.StepTicks, pWin}, {amounts[1] / problem.StepTicks, 1.0 - pWin}};
    if (amounts[0] == amounts[1]) problem.Outcomes = {{amounts[0] / problem.StepTicks, 1.0}};
  }
  return ComputeManyOutcomeRuin(problem, budget, stopRequested);
}

}  // namespace quorvan
