#include "simulation/PercentRuns.h"

#include <algorithm>
#include <array>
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
  // Ticks per currency unit of the outcomes: 1, or a list's Scale.
  std::int64_t TicksPerCurrency = 1;
  std::int32_t MaxDrawdown = 0;
  std::int32_t NumTrades = 0;
  // Set only when the runs' records are kept, the only place a goal shows.
  std::optional<std::int32_t> GoalPercent;
  // With the deposit as the base, the amounts of a loss and of a win of
  // the two outcomes, the same at every trade.
  std::array<Extended, 2> DepositAmounts{};

  TPercentPlay(const TSimulationParams& p, const TRunRules& rules, double unit, bool keepsRecords)
      : Risk(*rules.PercentRisk),
        Deposit(static_cast<double>(p.Deposit)),
        Profit(static_cast<double>(p.AvgProfit)),
        Unit(unit),
        TicksPerCurrency(rules.TradeList ? rules.TradeList->Scale() : 1),
        MaxDrawdown(p.MaxDrawdown),
        NumTrades(p.NumTrades) {
    if (keepsRecords) GoalPercent = rules.GoalPercent;
    if (!rules.TradeList) {
      DepositAmounts = {PercentAmount(Deposit, Risk, -Unit, Unit, 1), PercentAmount(Deposit, Risk, Profit, Unit, 1)};
    }
  }
};

// The base of a trade.
template <TRiskBase kBase>
double BaseOf(const TPercentPlay& play, double balance) {
  return kBase == TRiskBase::rbBalance ? balance : play.Deposit;
}

// The outcome per lot of trade t of a stretch: AvgProfit or −AvgLoss,
// picked by an index rather than a branch, which the random outcomes would
// mislead every other trade.
struct TTwoOutcomeTrades {
  TOutcomeBits Wins;
  // −AvgLoss, AvgProfit.
  std::array<double, 2> Outcomes{};
  static constexpr bool kCountsLosses = false;
  template <TRiskBase kBase>
  [[nodiscard]] Extended Amount(const TPercentPlay& play, double balance, std::int32_t t) const {
    const std::size_t win = Wins.Win(t) ? 1U : 0U;
    if constexpr (kBase == TRiskBase::rbDeposit) {
      return play.DepositAmounts[win];
    } else {
      return PercentAmount(balance, play.Risk, Outcomes[win], play.Unit, 1);
    }
  }
  [[nodiscard]] static bool Loses(std::int32_t /*t*/) { return false; }
};

// The list's entry of trade t, in ticks (exact in a double).
struct TListTrades {
  const std::int64_t* Entries = nullptr;
  static constexpr bool kCountsLosses = true;
  template <TRiskBase kBase>
  [[nodiscard]] Extended Amount(const TPercentPlay& play, double balance, std::int32_t t) const {
    return PercentAmount(BaseOf<kBase>(play, balance), play.Risk, static_cast<double>(Entries[t]), play.Unit,
                         play.TicksPerCurrency);
  }
  [[nodiscard]] bool Loses(std::int32_t t) const { return Entries[t] < 0; }
};

enum class TTradeEnd { kPlaysOn, kRuined, kOverflow };

// Trade t of `trades`, the trade of `run` at place `trade` (0-based), its
// balance and peak standing in `balance` and `peak`: played, or not played
// where its balance would pass the range of a double (kOverflow, raised by
// the caller once the trade's draw is taken).
template <bool kRecord, TRiskBase kBase, TRuinRule kRule, typename TTrades>
inline TTradeEnd PlayPercentTrade(const TPercentPlay& play, double& balance, double& peak, TRunState& run,
                                  const TTrades& trades, std::int32_t t, std::int32_t trade) {
  const Extended sum = static_cast<Extended>(balance) + trades.template Amount<kBase>(play, balance, t);
  const double next = static_cast<double>(sum);
  if (std::isinf(next)) return TTradeEnd::kOverflow;
  balance = next;
  // A maximum rather than a branch, which new peaks would often mislead.
  peak = std::max(peak, balance);
  const double reference = RuinReference(kRule, peak, play.Deposit);
  const Extended drop = static_cast<Extended>(reference) - static_cast<Extended>(balance);
  const Extended limit = static_cast<Extended>(play.MaxDrawdown) * static_cast<Extended>(reference) * kOneHundredth;
  const bool ruined = drop > limit;
  if constexpr (kRecord) {
    if (peak > 0.0) run.MaxDrawdown = std::max(run.MaxDrawdown, (peak - balance) / peak);
    if (play.GoalPercent && run.GoalTrade == 0 && !ruined) {
      const Extended gain = static_cast<Extended>(balance) - static_cast<Extended>(play.Deposit);
      const Extended goal =
          static_cast<Extended>(*play.GoalPercent) * static_cast<Extended>(play.Deposit) * kOneHundredth;
      if (gain >= goal) run.GoalTrade = trade + 1;
    }
    if constexpr (TTrades::kCountsLosses) {
      run.LosingStreak = trades.Loses(t) ? run.LosingStreak + 1 : 0;
      run.LongestLosingStreak = std::max(run.LongestLosingStreak, run.LosingStreak);
    }
  }
  return ruined ? TTradeEnd::kRuined : TTradeEnd::kPlaysOn;
}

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
    const TTradeEnd end =
        PlayPercentTrade<kRecord, kBase, kRule>(play, balance, peak, run, trades, trade, run.Trades + trade);
    ++trade;
    if (end == TTradeEnd::kOverflow) {
      overflow = true;
      break;
    }
    if constexpr (kRecord) {
      if (balances != nullptr) balances[trade - 1] = balance;
    }
    if (end == TTradeEnd::kRuined) {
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

// Runs of the two outcomes played side by side, each from the deposit and
// from where the one before it ends if that one plays all its trades: a
// run's trades wait on the latency of its extended arithmetic, the runs'
// trades do not wait on each other. A run counts only while every run
// before it in the group played all its trades; the others are played again.
// A run's outcomes are taken, and its overflow raised, only when it counts.
constexpr int kSideBySide = 8;

struct TRunsSideBySide {
  std::array<TRunState, kSideBySide> Runs;
  std::array<bool, kSideBySide> Overflows{};
  int Count = 0;
  int Next = 0;

  [[nodiscard]] bool Holds() const { return Next < Count; }
};

// Whether runs side by side are worth it: after a run that ends early the
// rest of its group is played for nothing, so where ruins are common, and
// where a group's outcomes would not fit one block, runs are played one by
// one.
bool SideBySidePays(double ruinShare, std::int32_t trades) {
  return ruinShare < 0.2 && trades >= 1 && trades <= TTradeOutcomes::kMaxBlock / kSideBySide;
}

template <bool kRecord, TRiskBase kBase, TRuinRule kRule>
void PlaySideBySide(const TPercentPlay& play, const TTwoOutcomeTrades& outcomes, int count, TRunsSideBySide& group) {
  const std::int32_t trades = play.NumTrades;
  std::array<double, kSideBySide> balances{};
  std::array<double, kSideBySide> peaks{};
  group.Runs.fill(TRunState{play.Deposit, play.Deposit});
  group.Overflows.fill(false);
  balances.fill(play.Deposit);
  peaks.fill(play.Deposit);
  // The runs still playing are the first `live`: a run that ends early
  // leaves the ones after it to be played again.
  int live = count;
  for (std::int32_t t = 0; t < trades && live > 0; ++t) {
    for (int i = 0; i < kSideBySide; ++i) {
      if (i >= live) break;
      const auto lane = static_cast<std::size_t>(i);
      const TTradeEnd end = PlayPercentTrade<kRecord, kBase, kRule>(play, balances[lane], peaks[lane],
                                                                    group.Runs[lane], outcomes, i * trades + t, t);
      if (end != TTradeEnd::kPlaysOn) {
        group.Runs[lane].Trades = t + 1;
        group.Runs[lane].Ruined = end == TTradeEnd::kRuined;
        group.Overflows[lane] = end == TTradeEnd::kOverflow;
        // The runs before it play on.
        count = i + 1;
        live = i;
        break;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    const auto lane = static_cast<std::size_t>(i);
    TRunState& run = group.Runs[lane];
    if (run.Trades == 0) run.Trades = trades;
    run.Balance = balances[lane];
    run.Peak = peaks[lane];
  }
  group.Count = count;
  group.Next = 0;
}

template <bool kRecord, TRiskBase kBase, TRuinRule kRule, typename TSource, typename TTrades>
TSimulationResult PlayPercentRuns(const TSimulationParams& params, const TPercentPlay& play, TSimulationHost& host,
                                  const TPercentSource<TSource, TTrades>& source, TRunObserver* observer) {
  TSimulationResult result;
  double balanceSum = 0.0;
  std::vector<double> balances(kRecord ? static_cast<std::size_t>(source.Stretch) : 0);
  constexpr bool kSideBySideRuns = std::is_same_v<TSource, TTradeOutcomes>;
  TRunsSideBySide group;
  double ruinShare = 0.0;
  for (std::int32_t run = 0; run < params.NumRuns && !host.StopRequested(); ++run) {
    // Asked as in every simulation; the percent sizes every run alike.
    static_cast<void>(host.SizingMode());
    source.StartRun(source.Outcomes);
    const auto wantsBalances = [&](std::int32_t index) {
      if constexpr (kRecord) {
        return observer->WantsTradeBalances(index);
      } else {
        return false;
      }
    };
    const bool wanted = wantsBalances(run);
    if constexpr (kSideBySideRuns) {
      if (!group.Holds() && !wanted && SideBySidePays(ruinShare, play.NumTrades)) {
        // The runs from this one on whose balances are not wanted.
        int count = 1;
        while (count < kSideBySide && run + count < params.NumRuns && !wantsBalances(run + count)) ++count;
        if (count >= 2) {
          const TTwoOutcomeTrades outcomes = source.TradesOf(play, source.Outcomes.Ready(count * play.NumTrades));
          PlaySideBySide<kRecord, kBase, kRule>(play, outcomes, count, group);
        }
      }
    }
    TRunState outcome;
    if (group.Holds()) {
      const auto lane = static_cast<std::size_t>(group.Next++);
      outcome = group.Runs[lane];
      source.Outcomes.Take(outcome.Trades);
      if (group.Overflows[lane]) throw EOverflow();
      // The runs after one that ended early started in the wrong place.
      if (outcome.Trades < play.NumTrades) group.Count = group.Next;
    } else {
      outcome = PlayPercentRun<kRecord, kBase, kRule>(play, source, observer, run, wanted ? balances.data() : nullptr);
    }
    ruinShare += ((outcome.Ruined ? 1.0 : 0.0) - ruinShare) / 32.0;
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
        return TTwoOutcomeTrades{wins, {-p.Unit, p.Profit}};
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
