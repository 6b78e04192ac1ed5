#include "simulation/PercentRuns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "simulation/Exception.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/OutcomeBits.h"
#include "simulation/PercentAmount.h"
#include "simulation/RuinRule.h"
#include "simulation/RunState.h"

namespace quorvan {
namespace {

template <TRiskBase kBase>
using TRiskBaseConstant = std::integral_constant<TRiskBase, kBase>;

// Calls f with TRiskBaseConstant<base>, for a loop compiled per base.
template <typename F>
decltype(auto) WithRiskBase(TRiskBase base, F&& f) {
  switch (base) {
    case TRiskBase::rbBalance: return f(TRiskBaseConstant<TRiskBase::rbBalance>{});
    case TRiskBase::rbDeposit: break;
  }
  return f(TRiskBaseConstant<TRiskBase::rbDeposit>{});
}

// What every trade of one simulation reads.
struct TPercentPlay {
  TPercentRisk Risk;
  double Deposit = 0.0;
  // AvgProfit, the win of the two outcomes.
  double Profit = 0.0;
  // What one lot loses at 1R, in the units of the outcomes.
  double Unit = 0.0;
  std::int32_t MaxDrawdown = 0;
  std::int32_t NumTrades = 0;
  // Set only when the runs' records are kept, the only place a goal shows.
  std::optional<std::int32_t> GoalPercent;

  TPercentPlay(const TSimulationParams& p, const TRunRules& rules, double unit, bool keepsRecords)
      : Risk(*rules.PercentRisk),
        Deposit(static_cast<double>(p.Deposit)),
        Profit(static_cast<double>(p.AvgProfit)),
        Unit(unit),
        MaxDrawdown(p.MaxDrawdown),
        NumTrades(p.NumTrades) {
    if (keepsRecords) GoalPercent = rules.GoalPercent;
  }
};

// The outcome per lot of trade t of a stretch: AvgProfit or −AvgLoss.
struct TTwoOutcomeTrades {
  TOutcomeBits Wins;
  double Profit = 0.0;
  double Loss = 0.0;
  static constexpr bool kCountsLosses = false;
  [[nodiscard]] double Outcome(std::int32_t t) const { return Wins.Win(t) ? Profit : Loss; }
  [[nodiscard]] static bool Loses(std::int32_t /*t*/) { return false; }
};

// The list's entry of trade t, in ticks (exact in a double).
struct TListTrades {
  const std::int64_t* Entries = nullptr;
  static constexpr bool kCountsLosses = true;
  [[nodiscard]] double Outcome(std::int32_t t) const { return static_cast<double>(Entries[t]); }
  [[nodiscard]] bool Loses(std::int32_t t) const { return Entries[t] < 0; }
};

// Plays up to `count` trades of `run` and returns how many it played: fewer
// after a ruin, or after the trade whose balance passes the range of a double
// (`overflow` then set, the run left before that trade), which the caller
// raises once the trade's draw is taken. With records, the balance after
// trade t goes to balances[t] when `balances` is given.
template <bool kRecord, TRiskBase kBase, TRuinRule kRule, typename TTrades>
std::int32_t PlayPercentTrades(const TPercentPlay& play, TRunState& run, const TTrades& trades, std::int32_t count,
                               double* balances, bool& overflow) {
  double balance = run.Balance;
  double peak = run.Peak;
  std::int32_t trade = 0;
  while (trade < count) {
    const double base = kBase == TRiskBase::rbBalance ? balance : play.Deposit;
    const Extended sum = static_cast<Extended>(balance) + PercentAmount(base, play.Risk, trades.Outcome(trade), play.Unit);
    const double next = static_cast<double>(sum);
    if (std::isinf(next)) {
      overflow = true;
      ++trade;
      break;
    }
    balance = next;
    if (balance > peak) peak = balance;
    const double reference = RuinReference(kRule, peak, play.Deposit);
    const Extended drop = static_cast<Extended>(reference) - static_cast<Extended>(balance);
    const Extended limit = static_cast<Extended>(play.MaxDrawdown) * static_cast<Extended>(reference) * kOneHundredth;
    const bool ruined = drop > limit;
    if constexpr (kRecord) {
      if (balances != nullptr) balances[trade] = balance;
      if (peak > 0.0) run.MaxDrawdown = std::max(run.MaxDrawdown, (peak - balance) / peak);
      if (play.GoalPercent && run.GoalTrade == 0 && !ruined) {
        const Extended gain = static_cast<Extended>(balance) - static_cast<Extended>(play.Deposit);
        const Extended goal =
            static_cast<Extended>(*play.GoalPercent) * static_cast<Extended>(play.Deposit) * kOneHundredth;
        if (gain >= goal) run.GoalTrade = run.Trades + trade + 1;
      }
      if constexpr (TTrades::kCountsLosses) {
        run.LosingStreak = trades.Loses(trade) ? run.LosingStreak + 1 : 0;
        run.LongestLosingStreak = std::max(run.LongestLosingStreak, run.LosingStreak);
      }
    }
    ++trade;
    if (ruined) {
      run.Ruined = true;
      break;
    }
  }
  run.Balance = balance;
  run.Peak = peak;
  return trade;
}

// How a simulation's outcomes reach the trades: the stretch one Ready may
// hand over, what starts a run, and the trades of a Ready.
template <typename TSource, typename TTrades>
struct TPercentSource {
  TSource& Outcomes;
  std::int32_t Stretch;
  TTrades (*TradesOf)(const TPercentPlay&, decltype(std::declval<TSource&>().Ready(1)));
  void (*StartRun)(TSource&);
};

template <bool kRecord, TRiskBase kBase, TRuinRule kRule, typename TSource, typename TTrades>
TRunState PlayPercentRun(const TPercentPlay& play, const TPercentSource<TSource, TTrades>& source,
                         TRunObserver* observer, std::int32_t index, double* balances) {
  TRunState run{play.Deposit, play.Deposit};
  std::int32_t left = play.NumTrades;
  while (left > 0 && !run.Ruined) {
    const std::int32_t count = std::min(left, source.Stretch);
    const TTrades trades = source.TradesOf(play, source.Outcomes.Ready(count));
    bool overflow = false;
    const std::int32_t played = PlayPercentTrades<kRecord, kBase, kRule>(play, run, trades, count, balances, overflow);
    source.Outcomes.Take(played);
    if (overflow) throw EOverflow();
    if (balances != nullptr) {
      observer->TradeBalances(index, run.Trades, std::span<const double>(balances, static_cast<std::size_t>(played)));
    }
    run.Trades += played;
    left -= played;
  }
  return run;
}

template <bool kRecord, TRiskBase kBase, TRuinRule kRule, typename TSource, typename TTrades>
TSimulationResult PlayPercentRuns(const TSimulationParams& params, const TPercentPlay& play, TSimulationHost& host,
                                  const TPercentSource<TSource, TTrades>& source, TRunObserver* observer) {
  TSimulationResult result;
  double balanceSum = 0.0;
  std::vector<double> balances(kRecord ? static_cast<std::size_t>(source.Stretch) : 0);
  for (std::int32_t run = 0; run < params.NumRuns && !host.StopRequested(); ++run) {
    // Asked as in every simulation; the percent sizes every run alike.
    static_cast<void>(host.SizingMode());
    source.StartRun(source.Outcomes);
    bool wanted = false;
    if constexpr (kRecord) wanted = observer->WantsTradeBalances(run);
    const TRunState outcome =
        PlayPercentRun<kRecord, kBase, kRule>(play, source, observer, run, wanted ? balances.data() : nullptr);
    if (outcome.Ruined) ++result.RuinedRuns;
    balanceSum = StoreAsDouble(static_cast<Extended>(balanceSum) + static_cast<Extended>(outcome.Balance));
    ++result.RunsCompleted;
    if constexpr (kRecord) {
      observer->RunEnded(run, {outcome.Balance, outcome.MaxDrawdown, outcome.Trades, outcome.Ruined, outcome.GoalTrade,
                               outcome.LongestLosingStreak});
    }
    host.RunFinished(run);
  }
  result.BalanceSum = balanceSum;
  return result;
}

template <typename TSource, typename TTrades>
TSimulationResult PlayPercent(const TSimulationParams& params, const TPercentPlay& play, TRuinRule rule,
                              TSimulationHost& host, const TPercentSource<TSource, TTrades>& source,
                              TRunObserver* observer) {
  return WithRuinRule(rule, [&](auto ruin) {
    return WithRiskBase(play.Risk.Base, [&](auto base) {
      constexpr TRuinRule kRule = decltype(ruin)::value;
      constexpr TRiskBase kBase = decltype(base)::value;
      if (observer != nullptr) return PlayPercentRuns<true, kBase, kRule>(params, play, host, source, observer);
      return PlayPercentRuns<false, kBase, kRule>(params, play, host, source, observer);
    });
  });
}

// Trades of the two outcomes are taken a stretch of this many at a time.
constexpr std::int32_t kTwoOutcomeStretch = 4096;
static_assert(kTwoOutcomeStretch <= TTradeOutcomes::kMaxBlock);

}  // namespace

TSimulationResult SimulatePercentTwoOutcomes(const TSimulationParams& params, const TRunRules& rules,
                                             TSimulationHost& host, TTradeOutcomes& outcomes,
                                             TRunObserver* observer) {
  const TPercentPlay play(params, rules, static_cast<double>(params.AvgLoss), observer != nullptr);
  const TPercentSource<TTradeOutcomes, TTwoOutcomeTrades> source{
      outcomes, kTwoOutcomeStretch,
      [](const TPercentPlay& p, TOutcomeBits wins) {
        return TTwoOutcomeTrades{wins, p.Profit, -p.Unit};
      },
      [](TTradeOutcomes&) {}};
  return PlayPercent(params, play, rules.Ruin, host, source, observer);
}

TSimulationResult SimulatePercentTradeList(const TSimulationParams& params, const TRunRules& rules,
                                           TSimulationHost& host, TTradeListOutcomes& outcomes,
                                           TRunObserver* observer) {
  const TPercentPlay play(params, rules, rules.PercentRisk->Unit, observer != nullptr);
  const TPercentSource<TTradeListOutcomes, TListTrades> source{
      outcomes, TTradeListOutcomes::kMaxBlock,
      [](const TPercentPlay&, const std::int64_t* entries) { return TListTrades{entries}; },
      [](TTradeListOutcomes& o) { o.StartRun(); }};
  return PlayPercent(params, play, rules.Ruin, host, source, observer);
}

}  // namespace quorvan
