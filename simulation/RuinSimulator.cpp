#include "simulation/RuinSimulator.h"

#include <algorithm>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/IntegerTrades.h"
#include "simulation/RunState.h"
#include "simulation/SizingRule.h"
#include "simulation/TradeOutcomes.h"

namespace quorvan {
namespace {

constexpr Extended kOneHundredth = 0.01L;

std::int32_t LotsFromQuotient(double balance, std::int32_t perLot) {
  return Low32(TruncateToInt64(CheckedDivide(static_cast<Extended>(balance), static_cast<Extended>(perLot))));
}

// The share of the peak that the balance has dropped below it: where the
// peak is above zero, fl(drop ÷ peak); else 0. A drop of whole numbers up to
// 2^53 is exact in the double subtraction and in an int64 alike.
inline double DrawdownShare(double drop, double peak) { return peak > 0.0 ? drop / peak : 0.0; }

// The trade rules as they stand, in doubles with extended intermediates:
// plays up to `count` trades of `run`, taking one outcome per trade, and
// returns how many it played (fewer after a ruin). A faulting lot quotient
// raises before its trade takes an outcome.
template <bool kRecord>
std::int32_t PlayGeneralTrades(const TSimulationParams& p, const TSizingRule& rule, TRunState& run,
                               TTradeOutcomes& outcomes, const std::uint8_t* wins, std::int32_t count) {
  double balance = run.Balance;
  double peak = run.Peak;
  bool miniLots = run.MiniLots;
  std::int32_t trade = 0;
  for (; trade < count && !run.Ruined; ++trade) {
    if (balance >= p.Switch) miniLots = false;
    run.MiniLots = miniLots;
    const TLotRule& lotRule = rule.Switches && !miniLots ? rule.SwitchedLots : rule.Lots;

    std::int32_t lots = 1;
    if (!lotRule.OneLot) lots = LotsFromQuotient(balance, WrappingMultiply(p.PerLot, lotRule.PerLotFactor));
    if (lots > p.MaxLots) lots = p.MaxLots;
    if (lots < 1) lots = 1;

    const bool win = wins[trade] != 0;
    outcomes.Take(1);
    const std::int32_t amount =
        WrappingMultiply(WrappingMultiply(lots, win ? p.AvgProfit : p.AvgLoss), lotRule.AmountFactor);

    const Extended moved = win ? static_cast<Extended>(balance) + amount : static_cast<Extended>(balance) - amount;
    balance = StoreAsDouble(moved);
    if (balance > peak) peak = balance;
    run.Balance = balance;
    run.Peak = peak;

    const Extended drop = static_cast<Extended>(peak) - static_cast<Extended>(balance);
    const Extended limit = static_cast<Extended>(p.MaxDrawdown) * static_cast<Extended>(peak) * kOneHundredth;
    run.Ruined = drop > limit;
    if constexpr (kRecord) run.MaxDrawdown = std::max(run.MaxDrawdown, DrawdownShare(peak - balance, peak));
  }
  return trade;
}

template <bool kRecord>
constexpr TDrawdownTracking kTracking = kRecord ? TDrawdownTracking::kOn : TDrawdownTracking::kOff;

// One run, in stretches of at most kMaxBlock trades: each in 64-bit integers
// where that is proven exact, by the general rules otherwise.
template <bool kRecord>
TRunState PlayRun(const TSimulationParams& p, TSizingMode mode, const TIntegerTrades& integerTrades,
                  TTradeOutcomes& outcomes, std::int32_t& trades) {
  // Every run starts in mini lots.
  TRunState run{static_cast<double>(p.Deposit), static_cast<double>(p.Deposit)};
  std::int32_t left = p.NumTrades;
  while (left > 0 && !run.Ruined) {
    const std::int32_t count = std::min(left, TTradeOutcomes::kMaxBlock);
    const std::uint8_t* wins = outcomes.Ready(count);
    std::int32_t played = integerTrades.Play(mode, run, wins, count, kTracking<kRecord>);
    if (played > 0) {
      outcomes.Take(played);
    } else {
      played = PlayGeneralTrades<kRecord>(p, SizingRule(mode), run, outcomes, wins, count);
    }
    left -= played;
  }
  trades = p.NumTrades - left;
  return run;
}

// The next run, played ahead beside the current one. It counts only if the
// current run played all its trades, so that the next one starts where it
// was played from, and the host asks for the same mode before it; otherwise
// it is played again. The host sees the same calls in the same order either
// way, and its outcomes are taken only when it counts.
struct TRunAhead {
  bool Ready = false;
  TSizingMode Mode = TSizingMode::smNone;
  TRunState Run;
  std::int32_t Trades = 0;
};

static_assert(2 * TIntegerTrades::kMaxPairedTrades <= TTradeOutcomes::kMaxBlock);

// Hands the generator state back to the caller's TTradeRandom however Run
// ends, exactly as if every draw had been taken from it.
class TStateHandBack {
public:
  TStateHandBack(TTradeRandom& random, const TTradeOutcomes& outcomes) : random_(random), outcomes_(outcomes) {}
  TStateHandBack(const TStateHandBack&) = delete;
  TStateHandBack& operator=(const TStateHandBack&) = delete;
  ~TStateHandBack() { random_.SetState(outcomes_.State()); }

private:
  TTradeRandom& random_;
  const TTradeOutcomes& outcomes_;
};

template <bool kRecord>
TSimulationResult Simulate(const TSimulationParams& params, TSimulationHost& host, TTradeOutcomes& outcomes,
                           TRunObserver* observer) {
  const TIntegerTrades integerTrades(params);
  TSimulationResult result;
  TRunAhead ahead;
  for (std::int32_t run = 0; run < params.NumRuns && !host.StopRequested(); ++run) {
    const TSizingMode mode = host.SizingMode();
    TRunState outcome;
    std::int32_t trades = 0;
    if (ahead.Ready && ahead.Mode == mode) {
      outcome = ahead.Run;
      trades = ahead.Trades;
      outcomes.Take(ahead.Trades);
      ahead.Ready = false;
    } else if (run + 1 < params.NumRuns && integerTrades.CanPlayPairs(mode)) {
      const TRunPair pair = integerTrades.PlayPair(mode, outcomes.Ready(2 * params.NumTrades), kTracking<kRecord>);
      outcome = pair.First;
      trades = pair.FirstTrades;
      outcomes.Take(pair.FirstTrades);
      ahead = {pair.FirstTrades == params.NumTrades, mode, pair.Second, pair.SecondTrades};
    } else {
      ahead.Ready = false;
      outcome = PlayRun<kRecord>(params, mode, integerTrades, outcomes, trades);
    }
    if (outcome.Ruined) ++result.RuinedRuns;
    result.BalanceSum =
        StoreAsDouble(static_cast<Extended>(result.BalanceSum) + static_cast<Extended>(outcome.Balance));
    ++result.RunsCompleted;
    if constexpr (kRecord) observer->RunEnded(run, {outcome.Balance, outcome.MaxDrawdown, trades, outcome.Ruined});
    host.RunFinished(run);
  }
  return result;
}

}  // namespace

TSimulationResult TRuinSimulator::Run(const TSimulationParams& params, TSimulationHost& host,
                                      TTradeRandom& random) const {
  random.Seed(clock_.Seconds());
  TTradeOutcomes outcomes(random.State(), params.PercWins);
  const TStateHandBack handBack(random, outcomes);
  return Simulate<false>(params, host, outcomes, nullptr);
}

TSimulationResult TRuinSimulator::Run(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random,
                                      TRunObserver& observer) const {
  random.Seed(clock_.Seconds());
  TTradeOutcomes outcomes(random.State(), params.PercWins);
  const TStateHandBack handBack(random, outcomes);
  return Simulate<true>(params, host, outcomes, &observer);
}

}  // namespace quorvan
