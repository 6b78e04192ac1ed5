#include "simulation/RuinSimulator.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "simulation/ChallengeTrades.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/IntegerTrades.h"
#include "simulation/ListLanes.h"
#include "simulation/OneLotListTrades.h"
#include "simulation/OutcomeBits.h"
#include "simulation/PercentAmount.h"
#include "simulation/PercentAsOneLot.h"
#include "simulation/PercentRuns.h"
#include "simulation/RunGroup.h"
#include "simulation/RunLanes.h"
#include "simulation/RunState.h"
#include "simulation/SizingRule.h"
#include "simulation/TradeDayOutcomes.h"
#include "simulation/TradeListOutcomes.h"
#include "simulation/TradeOutcomes.h"

namespace quorvan {
namespace {

std::int32_t LotsFromQuotient(double balance, std::int64_t divisor) {
  return Low32(TruncateToInt64(CheckedDivide(static_cast<Extended>(balance), static_cast<Extended>(divisor))));
}

// The share of the peak that the balance has dropped below it: where the
// peak is above zero, fl(drop ÷ peak); else 0. A drop of whole numbers up to
// 2^53 is exact in the double subtraction and in an int64 alike.
inline double DrawdownShare(double drop, double peak) { return peak > 0.0 ? drop / peak : 0.0; }

// The rules of a simulation as the general trades apply them, balances in
// ticks: currency units for the two outcomes, 10^-Decimals of them for a
// trade list.
struct TTickRules {
  std::int64_t Scale = 1;
  double Deposit = 0.0;
  double Switch = 0.0;
  TRuinRule Ruin = TRuinRule::rrPeak;
  // Set only when the runs' records are kept, which are the only place a
  // goal shows.
  std::optional<std::int32_t> GoalPercent;

  TTickRules(const TSimulationParams& p, const TRunRules& rules, bool keepsRecords)
      : Scale(rules.TradeList ? rules.TradeList->Scale() : 1),
        // Both within 2^51, exact in a double.
        Deposit(static_cast<double>(static_cast<std::int64_t>(p.Deposit) * Scale)),
        Switch(static_cast<double>(static_cast<std::int64_t>(p.Switch) * Scale)),
        Ruin(rules.Ruin) {
    if (keepsRecords) GoalPercent = rules.GoalPercent;
  }

  // A currency value of a balance in ticks.
  [[nodiscard]] double InCurrency(double ticks) const { return Scale == 1 ? ticks : ticks / static_cast<double>(Scale); }
};

// The amount one lot of trade t trades: the two outcomes by the win flag,
// wrapped to 32 bits, or the list's entry.
struct TTwoOutcomeTrades {
  TOutcomeBits Wins;
  [[nodiscard]] Extended Amount(const TSimulationParams& p, std::int32_t t, std::int32_t lots,
                                std::int32_t amountFactor) const {
    const bool win = Wins.Win(t);
    const std::int32_t amount = WrappingMultiply(WrappingMultiply(lots, win ? p.AvgProfit : p.AvgLoss), amountFactor);
    return win ? static_cast<Extended>(amount) : -static_cast<Extended>(amount);
  }
};

// lots × factor × entry, rounded once to extended precision (exact below 2^64).
struct TListTrades {
  const std::int64_t* Amounts;
  [[nodiscard]] Extended Amount(const TSimulationParams& /*p*/, std::int32_t t, std::int32_t lots,
                                std::int32_t amountFactor) const {
    return static_cast<Extended>(static_cast<std::int64_t>(lots) * amountFactor) * static_cast<Extended>(Amounts[t]);
  }
};

// The trade rules as they stand, in doubles with extended intermediates:
// plays up to `count` trades of `run`, taking one outcome per trade, and
// returns how many it played (fewer after a ruin). A faulting lot quotient
// raises before its trade takes an outcome. With records, the balance after
// trade t goes to balances[t] when `balances` is given.
template <bool kRecord, typename TSource, typename TTrades>
std::int32_t PlayGeneralTrades(const TSimulationParams& p, const TTickRules& ticks, const TSizingRule& rule,
                               TRunState& run, TSource& outcomes, TTrades trades, std::int32_t count,
                               double* balances = nullptr) {
  double balance = run.Balance;
  double peak = run.Peak;
  bool miniLots = run.MiniLots;
  std::int32_t trade = 0;
  for (; trade < count && !run.Ruined; ++trade) {
    if (balance >= ticks.Switch) miniLots = false;
    run.MiniLots = miniLots;
    const TLotRule& lotRule = rule.Switches && !miniLots ? rule.SwitchedLots : rule.Lots;

    std::int32_t lots = 1;
    if (!lotRule.OneLot) {
      const std::int64_t divisor = static_cast<std::int64_t>(WrappingMultiply(p.PerLot, lotRule.PerLotFactor)) * ticks.Scale;
      lots = LotsFromQuotient(balance, divisor);
    }
    if (lots > p.MaxLots) lots = p.MaxLots;
    if (lots < 1) lots = 1;

    outcomes.Take(1);
    const Extended amount = trades.Amount(p, trade, lots, lotRule.AmountFactor);
    balance = StoreAsDouble(static_cast<Extended>(balance) + amount);
    if (balance > peak) peak = balance;
    run.Balance = balance;
    run.Peak = peak;

    const double reference = RuinReference(ticks.Ruin, peak, ticks.Deposit);
    const Extended drop = static_cast<Extended>(reference) - static_cast<Extended>(balance);
    const Extended limit = static_cast<Extended>(p.MaxDrawdown) * static_cast<Extended>(reference) * kOneHundredth;
    run.Ruined = drop > limit;
    if constexpr (kRecord) {
      if (balances != nullptr) balances[trade] = balance;
      run.MaxDrawdown = std::max(run.MaxDrawdown, DrawdownShare(peak - balance, peak));
      if (ticks.GoalPercent && run.GoalTrade == 0 && !run.Ruined) {
        const Extended gain = static_cast<Extended>(balance) - static_cast<Extended>(ticks.Deposit);
        const Extended goal =
            static_cast<Extended>(*ticks.GoalPercent) * static_cast<Extended>(ticks.Deposit) * kOneHundredth;
        if (gain >= goal) run.GoalTrade = run.Trades + trade + 1;
      }
    }
  }
  return trade;
}

template <bool kRecord>
constexpr TDrawdownTracking kTracking = kRecord ? TDrawdownTracking::kOn : TDrawdownTracking::kOff;

// What Ready hands over: the win flags of the two outcomes, or a list's
// per-lot amounts.
TTwoOutcomeTrades GeneralTradesOf(TOutcomeBits wins) { return TTwoOutcomeTrades{wins}; }
TListTrades GeneralTradesOf(const std::int64_t* amounts) { return TListTrades{amounts}; }

// Where the balances after each trade of a run go, when its observer wants
// them: a stretch at a time, in currency.
struct TBalanceHandOver {
  TRunObserver* Observer = nullptr;
  std::int32_t Run = 0;
  // Room for a stretch of kRunStretch balances, in ticks until handed over.
  double* Stretch = nullptr;

  void HandOver(std::int32_t firstTrade, std::int32_t count, const TTickRules& ticks) const {
    for (std::int32_t t = 0; t < count; ++t) Stretch[t] = ticks.InCurrency(Stretch[t]);
    Observer->TradeBalances(Run, firstTrade, std::span<const double>(Stretch, static_cast<std::size_t>(count)));
  }
};

// The trades of a run played by one call, at most: as many as every
// outcome source hands over at once.
constexpr std::int32_t kRunStretch = TTradeListOutcomes::kMaxBlock;
static_assert(kRunStretch <= TTradeOutcomes::kMaxBlock);

// The balances of run `lane` of a group played in lanes, `trades` of them,
// handed over in stretches as PlayRun hands over its own, in currency.
void HandOverLane(const TBalanceHandOver& handOver, const TLaneBalances& balances, std::size_t lane,
                  std::int32_t trades, const TTickRules& ticks) {
  for (std::int32_t first = 0; first < trades; first += kRunStretch) {
    const std::int32_t count = std::min(kRunStretch, trades - first);
    for (std::int32_t t = 0; t < count; ++t) handOver.Stretch[t] = ticks.InCurrency(balances.After(lane, first + t));
    handOver.Observer->TradeBalances(handOver.Run, first,
                                     std::span<const double>(handOver.Stretch, static_cast<std::size_t>(count)));
  }
}

// One run, in stretches of at most kRunStretch trades: each in 64-bit integers
// where that is proven exact, by the general rules otherwise. A run whose
// balances are handed over is played by the general rules alone: they give
// the balances the integer trades would, and such runs are few.
template <bool kRecord, typename TSource>
TRunState PlayRun(const TSimulationParams& p, const TTickRules& ticks, TSizingMode mode,
                  const TIntegerTrades& integerTrades, TSource& outcomes, const TBalanceHandOver& handOver = {}) {
  // Every run starts in mini lots.
  TRunState run{ticks.Deposit, ticks.Deposit};
  std::int32_t left = p.NumTrades;
  while (left > 0 && !run.Ruined) {
    const std::int32_t count = std::min(left, kRunStretch);
    const auto trades = outcomes.Ready(count);
    std::int32_t played =
        handOver.Observer != nullptr ? 0 : integerTrades.Play(mode, run, trades, count, kTracking<kRecord>);
    if (played > 0) {
      outcomes.Take(played);
    } else {
      played = PlayGeneralTrades<kRecord>(p, ticks, SizingRule(mode), run, outcomes, GeneralTradesOf(trades), count,
                                          handOver.Stretch);
      if (handOver.Observer != nullptr) handOver.HandOver(run.Trades, played, ticks);
    }
    if constexpr (kRecord && std::is_same_v<std::remove_cvref_t<decltype(trades)>, const std::int64_t*>) {
      // A lot count is at least one, so a trade loses exactly when its
      // entry is below zero, whichever rules played it.
      // Without a branch: the entries' signs come at random, and a branch
      // on them was mispredicted at every other trade, the most of a list's
      // recorded run.
      for (std::int32_t t = 0; t < played; ++t) {
        run.LosingStreak = (run.LosingStreak + 1) * static_cast<std::int32_t>(trades[t] < 0);
        run.LongestLosingStreak = std::max(run.LongestLosingStreak, run.LosingStreak);
      }
    }
    run.Trades += played;
    left -= played;
  }
  return run;
}

// Runs played ahead of their turn, from the deposit, each where the one
// before it ends if that one plays all its trades: the first of them is the
// current run. The others count only while the host asks for the same mode
// before each; otherwise they are played again. The host sees the same calls
// in the same order either way, and a run's outcomes are taken only when it
// counts.
struct TRunsAhead {
  TSizingMode Mode = TSizingMode::smNone;
  TRunGroup Group;
  int Next = 0;
  // Played in lanes that kept every run's balances.
  bool Balances = false;

  [[nodiscard]] bool Holds(TSizingMode mode) const { return Next < Group.Count && Mode == mode; }
};

static_assert(2 * TIntegerTrades::kMaxPairedTrades <= TTradeOutcomes::kMaxBlock);
static_assert(2 * TIntegerTrades::kMaxInTurnTrades <= TTradeOutcomes::kMaxBlock);

void GroupOfPair(const TRunPair& pair, std::int32_t trades, TRunGroup& group) {
  group.Count = pair.FirstTrades == trades ? 2 : 1;
  group.Runs[0] = pair.First;
  group.Runs[0].Trades = pair.FirstTrades;
  group.Runs[1] = pair.Second;
  group.Runs[1].Trades = pair.SecondTrades;
}

// Up to `runs` in whole registers of four, no more than are left to play.
int InWholeRegisters(int runs, std::int32_t runsLeft) {
  const int needed = static_cast<int>(std::min<std::int32_t>(runsLeft, TRunGroup::kMaxRuns) + 3) / 4 * 4;
  return std::min(runs, needed);
}

// How many runs to play ahead in lanes. Runs after the first one ruined in
// a group are played for nothing, so the group shrinks as ruins grow common,
// down to none where one run in five or more is ruined. `ruinShare` follows
// the share of recent runs that were ruined; `runsLeft` counts those that may
// be played ahead.
int LaneRuns(double ruinShare, std::int32_t runsLeft) {
  return InWholeRegisters(ruinShare < 0.05 ? 16 : ruinShare < 0.1 ? 8 : ruinShare < 0.2 ? 4 : 0, runsLeft);
}

// The same where the runs' records are kept. The runs played one at a time
// or in pairs then divide each trade's drawdown share on its own, where the
// lanes divide them side by side (or once a block), so a group pays at more
// ruins than without records: groups of eight, measured in None and Simple
// with AVX2 and AVX-512 (BM_EngineRiskyKeepingRecords), pay until about two
// runs in five are ruined.
int LaneRunsKeepingRecords(double ruinShare, std::int32_t runsLeft) {
  return InWholeRegisters(ruinShare < 0.05 ? 16 : ruinShare < 0.4 ? 8 : 0, runsLeft);
}

// The same for runs drawn from a list (ListLanes). Proportional lots there
// wait on the chain of arithmetic from one trade to the next rather than on
// the processor's throughput: sixteen runs cost what eight do, so they play
// sixteen wherever lanes play at all. One lot a trade plays no groups of
// four: where one run in ten or more is ruined, a group's set-up (the
// generator's state, each lane's place in the stream) costs more than the
// short runs it plays, which go one at a time instead.
int ListLaneRuns(bool proportional, double ruinShare, std::int32_t runsLeft) {
  const int runs = LaneRuns(ruinShare, runsLeft);
  if (proportional) return runs > 0 ? std::min<std::int32_t>(runsLeft, TRunGroup::kMaxRuns) : 0;
  return ruinShare < 0.1 ? runs : 0;
}

// Whether two runs side by side are worth it: the second is played for
// nothing when the first is ruined, so where most runs are, they are played
// in turn instead.
bool PairsPay(double ruinShare) { return ruinShare < 0.5; }

// Hands the generator state back to the caller's TTradeRandom however Run
// ends, exactly as if every draw had been taken from it.
template <typename TSource>
class TStateHandBack {
public:
  TStateHandBack(TTradeRandom& random, const TSource& outcomes) : random_(random), outcomes_(outcomes) {}
  TStateHandBack(const TStateHandBack&) = delete;
  TStateHandBack& operator=(const TStateHandBack&) = delete;
  ~TStateHandBack() { random_.SetState(outcomes_.State()); }

private:
  TTradeRandom& random_;
  const TSource& outcomes_;
};

struct TSimulationTotals {
  TSimulationResult Result;
  // The balance sum in ticks, turned into currency at the end.
  double BalanceTicks = 0.0;

  template <bool kRecord>
  void Add(std::int32_t run, const TRunState& outcome, const TTickRules& ticks, TRunObserver* observer) {
    if (outcome.Ruined) ++Result.RuinedRuns;
    BalanceTicks = StoreAsDouble(static_cast<Extended>(BalanceTicks) + static_cast<Extended>(outcome.Balance));
    ++Result.RunsCompleted;
    if constexpr (kRecord) {
      observer->RunEnded(run, {ticks.InCurrency(outcome.Balance), outcome.MaxDrawdown, outcome.Trades, outcome.Ruined,
                               outcome.GoalTrade, outcome.LongestLosingStreak});
    }
  }

  TSimulationResult Finish(const TTickRules& ticks) {
    Result.BalanceSum = ticks.InCurrency(BalanceTicks);
    return Result;
  }
};

// The rules in ticks and the integer trades of one simulation, the goal
// followed only where the runs' records are kept.
struct TPlayRules {
  TTickRules Ticks;
  TIntegerTrades IntegerTrades;

  TPlayRules(const TSimulationParams& params, const TRunRules& rules, bool keepsRecords)
      : Ticks(params, rules, keepsRecords), IntegerTrades(params, Followed(rules, Ticks)) {}

  static TRunRules Followed(TRunRules rules, const TTickRules& ticks) {
    rules.GoalPercent = ticks.GoalPercent;
    return rules;
  }
};

template <bool kRecord>
bool WantsBalances(TRunObserver* observer, std::int32_t run) {
  if constexpr (kRecord) {
    return observer->WantsTradeBalances(run);
  } else {
    return false;
  }
}

// Room for one stretch of a run's balances, taken only with records.
template <bool kRecord>
class TBalanceStretch {
public:
  TBalanceStretch() : balances_(kRecord ? kRunStretch : 0) {}
  // Where run `run`'s balances go, if they are wanted.
  [[nodiscard]] TBalanceHandOver For(TRunObserver* observer, std::int32_t run, bool wanted) {
    return wanted ? TBalanceHandOver{observer, run, balances_.data()} : TBalanceHandOver{};
  }

private:
  std::vector<double> balances_;
};

template <bool kRecord>
TSimulationResult SimulateTwoOutcomes(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                      TTradeOutcomes& outcomes, TInstructionSet instructions, TRunObserver* observer) {
  const TPlayRules play(params, rules, kRecord);
  const TTickRules& ticks = play.Ticks;
  const TIntegerTrades& integerTrades = play.IntegerTrades;
  const TRunLanes lanes(integerTrades, params, instructions);
  TSimulationTotals totals;
  TRunsAhead ahead;
  TBalanceStretch<kRecord> stretch;
  // Runs whose balances are wanted are played in lanes that keep them, where
  // the lanes can play the mode and the runs are not too long for them.
  std::optional<TLaneBalances> laneBalances;
  if (kRecord && params.NumTrades > 0 && params.NumTrades <= TLaneBalances::kMaxTrades) {
    laneBalances.emplace(params.NumTrades);
  }
  double ruinShare = 0.0;
  for (std::int32_t run = 0; run < params.NumRuns && !host.StopRequested(); ++run) {
    const TSizingMode mode = host.SizingMode();
    const bool keepBalances = WantsBalances<kRecord>(observer, run);
    // A run played ahead without its balances is played again.
    if (keepBalances && ahead.Holds(mode) && !ahead.Balances) ahead.Next = ahead.Group.Count;
    if (!ahead.Holds(mode) && run + 1 < params.NumRuns) {
      // The runs from this one on that may be played ahead, up to a group,
      // and those of them before the first whose balances are wanted.
      const std::int32_t runs = std::min<std::int32_t>(TRunGroup::kMaxRuns, params.NumRuns - run);
      std::int32_t plainRuns = 0;
      while (plainRuns < runs && !WantsBalances<kRecord>(observer, run + plainRuns)) ++plainRuns;
      const bool lanesPlay = lanes.CanPlay(mode, kTracking<kRecord>);
      ahead.Mode = mode;
      ahead.Next = 0;
      ahead.Group.Count = 0;
      ahead.Balances = false;
      if (plainRuns < runs && lanesPlay && laneBalances) {
        // Lanes that keep the balances cost little more than the general
        // rules' single run even where most runs are ruined.
        ahead.Balances = true;
        lanes.Play(mode, outcomes, std::max(LaneRuns(ruinShare, runs), 4), ahead.Group, kTracking<kRecord>,
                   &*laneBalances);
      } else if (plainRuns > 0) {
        const int laneRuns = !lanesPlay ? 0
                             : kRecord  ? LaneRunsKeepingRecords(ruinShare, plainRuns)
                                        : LaneRuns(ruinShare, plainRuns);
        if (laneRuns > 0) {
          lanes.Play(mode, outcomes, laneRuns, ahead.Group, kTracking<kRecord>);
        } else if (plainRuns >= 2 && integerTrades.CanPlayPairs(mode) && PairsPay(ruinShare)) {
          const TRunPair pair = integerTrades.PlayPair(mode, outcomes.Ready(2 * params.NumTrades), kTracking<kRecord>);
          GroupOfPair(pair, params.NumTrades, ahead.Group);
        } else if (integerTrades.CanPlayInTurn(mode)) {
          const std::int32_t count = std::min(TTradeOutcomes::kMaxBlock, plainRuns * params.NumTrades);
          integerTrades.PlayInTurn(mode, outcomes.Ready(count), count, ahead.Group, kTracking<kRecord>);
        }
      }
    }
    TRunState outcome;
    const TBalanceHandOver handOver = stretch.For(observer, run, keepBalances);
    if (ahead.Holds(mode) && (!keepBalances || ahead.Balances)) {
      const auto lane = static_cast<std::size_t>(ahead.Next++);
      outcome = ahead.Group.Runs[lane];
      if (keepBalances) HandOverLane(handOver, *laneBalances, lane, outcome.Trades, ticks);
      outcomes.Take(outcome.Trades);
    } else {
      ahead.Next = ahead.Group.Count;
      outcome = PlayRun<kRecord>(params, ticks, mode, integerTrades, outcomes, handOver);
    }
    ruinShare += ((outcome.Ruined ? 1.0 : 0.0) - ruinShare) / 32.0;
    totals.Add<kRecord>(run, outcome, ticks, observer);
    host.RunFinished(run);
  }
  return totals.Finish(ticks);
}

// A list run of one lot a trade played alone, eight trades to a register
// (OneLotListTrades.h), from the same amounts and with the same balances,
// peak and ruin as PlayRun's integer trades, which play all of it where the
// whole run is in their proven range (TListLanes::CanPlay).
TRunState PlayOneLotListRun(const TSimulationParams& p, const TTickRules& ticks, const TOneLotListRules& rules,
                            TTradeListOutcomes& outcomes) {
  TRunState run{ticks.Deposit, ticks.Deposit};
  TOneLotListState state{static_cast<std::int64_t>(ticks.Deposit), static_cast<std::int64_t>(ticks.Deposit)};
  std::int32_t left = p.NumTrades;
  while (left > 0 && !state.Ruined) {
    const std::int32_t count = std::min(left, kRunStretch);
    const std::int32_t played = PlayOneLotListTrades(rules, outcomes.Ready(count), count, state);
    outcomes.Take(played);
    run.Trades += played;
    left -= played;
  }
  run.Balance = static_cast<double>(state.Balance);
  run.Peak = static_cast<double>(state.Peak);
  run.Ruined = state.Ruined;
  return run;
}

template <bool kRecord>
TSimulationResult SimulateTradeList(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                    TTradeListOutcomes& outcomes, TInstructionSet instructions,
                                    TRunObserver* observer) {
  const TPlayRules play(params, rules, kRecord);
  const TListLanes lanes(play.IntegerTrades, params, TPlayRules::Followed(rules, play.Ticks), instructions);
  TSimulationTotals totals;
  TRunsAhead ahead;
  TBalanceStretch<kRecord> stretch;
  // As for the two outcomes: runs whose balances are wanted are played in
  // lanes that keep them, where the lanes can.
  std::optional<TLaneBalances> laneBalances;
  if (kRecord && params.NumTrades > 0 && params.NumTrades <= TLaneBalances::kMaxTrades) {
    laneBalances.emplace(params.NumTrades);
  }
  // The modes whose runs played alone go eight trades to a register: one
  // lot a trade with no switch, where the lanes could play the whole run.
  // The register keeps no drawdown share nor losing streak, so runs whose
  // records are kept are played by the integer trades.
  std::array<bool, kSizingModes.size()> oneLotRuns{};
  for (const TSizingMode mode : kSizingModes) {
    const TModePhases& phases = play.IntegerTrades.Phases(mode);
    oneLotRuns[SizingIndex(mode)] = !kRecord && OneLotListTradesRunOn(instructions) && phases.Lots.OneLot &&
                                    !phases.Switches && lanes.CanPlay(mode);
  }
  const TOneLotListRules oneLotRules{play.IntegerTrades.Ruin(), params.MaxDrawdown, play.IntegerTrades.RuinBelow(),
                                     play.IntegerTrades.Phases(TSizingMode::smNone).Lots.AmountFactor};
  double ruinShare = 0.0;
  for (std::int32_t run = 0; run < params.NumRuns && !host.StopRequested(); ++run) {
    const TSizingMode mode = host.SizingMode();
    const bool keepBalances = WantsBalances<kRecord>(observer, run);
    // A run played ahead without its balances is played again.
    if (keepBalances && ahead.Holds(mode) && !ahead.Balances) ahead.Next = ahead.Group.Count;
    if (!ahead.Holds(mode) && run + 1 < params.NumRuns && lanes.CanPlay(mode, kTracking<kRecord>)) {
      // The runs from this one on that may be played ahead, up to a group,
      // and those of them before the first whose balances are wanted.
      const std::int32_t runs = std::min<std::int32_t>(TRunGroup::kMaxRuns, params.NumRuns - run);
      std::int32_t plainRuns = 0;
      while (plainRuns < runs && !WantsBalances<kRecord>(observer, run + plainRuns)) ++plainRuns;
      const bool proportional = !play.IntegerTrades.Phases(mode).Lots.OneLot;
      ahead.Mode = mode;
      ahead.Next = 0;
      ahead.Group.Count = 0;
      ahead.Balances = false;
      if (plainRuns < runs && laneBalances && lanes.KeepsBalances(mode)) {
        // Far cheaper than the general rules' single run even where most
        // runs are ruined.
        ahead.Balances = true;
        const int laneRuns = std::min(std::max(ListLaneRuns(proportional, ruinShare, runs), 4), runs);
        lanes.Play(mode, outcomes.State(), laneRuns, ahead.Group, kTracking<kRecord>, &*laneBalances);
      } else if (plainRuns > 0) {
        const int laneRuns = ListLaneRuns(proportional, ruinShare, plainRuns);
        if (laneRuns > 0) {
          lanes.Play(mode, outcomes.State(), std::min(laneRuns, plainRuns), ahead.Group, kTracking<kRecord>);
        }
      }
    }
    TRunState outcome;
    if (ahead.Holds(mode) && (!keepBalances || ahead.Balances)) {
      const auto lane = static_cast<std::size_t>(ahead.Next++);
      outcome = ahead.Group.Runs[lane];
      if (keepBalances) HandOverLane(stretch.For(observer, run, true), *laneBalances, lane, outcome.Trades, play.Ticks);
      outcomes.Skip(lanes.DrawsOf(outcome.Trades));
    } else {
      ahead.Next = ahead.Group.Count;
      outcomes.StartRun();
      if (oneLotRuns[SizingIndex(mode)] && !keepBalances) {
        outcome = PlayOneLotListRun(params, play.Ticks, oneLotRules, outcomes);
      } else {
        outcome = PlayRun<kRecord>(params, play.Ticks, mode, play.IntegerTrades, outcomes,
                                   stretch.For(observer, run, keepBalances));
      }
    }
    ruinShare += ((outcome.Ruined ? 1.0 : 0.0) - ruinShare) / 32.0;
    totals.Add<kRecord>(run, outcome, play.Ticks, observer);
    host.RunFinished(run);
  }
  return totals.Finish(play.Ticks);
}

// The caller's host, asked and told all the same, with one lot a trade for
// every run: percent sizing of whole amounts (PercentAsOneLot).
class TOneLotHost final : public TSimulationHost {
public:
  explicit TOneLotHost(TSimulationHost& host) : host_(host) {}
  TSizingMode SizingMode() override {
    static_cast<void>(host_.SizingMode());
    return TSizingMode::smNone;
  }
  bool StopRequested() override { return host_.StopRequested(); }
  void RunFinished(std::int32_t index) override { host_.RunFinished(index); }

private:
  TSimulationHost& host_;
};

// Challenges and draws by days: trade by trade, by the general rules
// (ChallengeTrades.h), from a seeded `random`.
TSimulationResult SimulateChallenges(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                     TTradeRandom& random, TInstructionSet instructions, TRunObserver* observer) {
  if (rules.Challenge) RequirePlayableChallenge(*rules.Challenge);
  if (rules.TradeDayStarts) {
    if (!rules.TradeList) throw std::invalid_argument("trading days are drawn from a trade list");
    RequireDrawableTradeList(*rules.TradeList);
    RequireTradeDays(*rules.TradeList, *rules.TradeDayStarts);
    if (rules.PercentRisk) RequirePlayablePercentRisk(*rules.PercentRisk, params, true);
    TTradeDayOutcomes outcomes(random.State(), *rules.TradeList, *rules.TradeDayStarts);
    const TStateHandBack handBack(random, outcomes);
    return SimulateChallengeTrades(params, rules, host, outcomes, observer);
  }
  if (rules.TradeList) {
    RequireDrawableTradeList(*rules.TradeList);
    if (rules.Block < 1) throw std::invalid_argument("a block takes 1 or more trades");
    if (rules.PercentRisk) RequirePlayablePercentRisk(*rules.PercentRisk, params, true);
    TTradeListOutcomes outcomes(random.State(), *rules.TradeList, rules.Block, instructions);
    const TStateHandBack handBack(random, outcomes);
    return SimulateChallengeTrades(params, rules, host, outcomes, observer);
  }
  if (rules.PercentRisk) RequirePlayablePercentRisk(*rules.PercentRisk, params, false);
  TTradeOutcomes outcomes(random.State(), params.PercWins, instructions);
  const TStateHandBack handBack(random, outcomes);
  return SimulateChallengeTrades(params, rules, host, outcomes, observer);
}

template <bool kRecord>
TSimulationResult Simulate(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                           TTradeRandom& random, std::uint32_t seed, TInstructionSet instructions,
                           TRunObserver* observer) {
  random.Seed(seed);
  if (PlaysByChallengeTrades(rules)) return SimulateChallenges(params, rules, host, random, instructions, observer);
  if (rules.TradeList) {
    RequireDrawableTradeList(*rules.TradeList);
    if (rules.Block < 1) throw std::invalid_argument("a block takes 1 or more trades");
    if (rules.PercentRisk) RequirePlayablePercentRisk(*rules.PercentRisk, params, true);
    TTradeListOutcomes outcomes(random.State(), *rules.TradeList, rules.Block, instructions);
    const TStateHandBack handBack(random, outcomes);
    if (rules.PercentRisk) return SimulatePercentTradeList(params, rules, host, outcomes, observer);
    return SimulateTradeList<kRecord>(params, rules, host, outcomes, instructions, observer);
  }
  if (rules.PercentRisk) RequirePlayablePercentRisk(*rules.PercentRisk, params, false);
  if (const std::optional<TSimulationParams> oneLot = PercentAsOneLot(params, rules)) {
    TRunRules oneLotRules = rules;
    oneLotRules.PercentRisk.reset();
    TOneLotHost oneLotHost(host);
    TTradeOutcomes outcomes(random.State(), params.PercWins, instructions);
    const TStateHandBack handBack(random, outcomes);
    return SimulateTwoOutcomes<kRecord>(*oneLot, oneLotRules, oneLotHost, outcomes, instructions, observer);
  }
  TTradeOutcomes outcomes(random.State(), params.PercWins, instructions);
  const TStateHandBack handBack(random, outcomes);
  if (rules.PercentRisk) return SimulatePercentTwoOutcomes(params, rules, host, outcomes, observer);
  return SimulateTwoOutcomes<kRecord>(params, rules, host, outcomes, instructions, observer);
}

}  // namespace

TSimulationResult TRuinSimulator::Run(const TSimulationParams& params, TSimulationHost& host,
                                      TTradeRandom& random) const {
  return Simulate<false>(params, {}, host, random, clock_.Seconds(), instructions_, nullptr);
}

TSimulationResult TRuinSimulator::Run(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random,
                                      TRunObserver& observer) const {
  return Simulate<true>(params, {}, host, random, clock_.Seconds(), instructions_, &observer);
}

TSimulationResult TRuinSimulator::Run(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                      TTradeRandom& random) const {
  return Simulate<false>(params, rules, host, random, clock_.Seconds(), instructions_, nullptr);
}

TSimulationResult TRuinSimulator::Run(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                      TTradeRandom& random, TRunObserver& observer) const {
  return Simulate<true>(params, rules, host, random, clock_.Seconds(), instructions_, &observer);
}

}  // namespace quorvan
