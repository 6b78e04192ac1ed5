#include "simulation/RuinSimulator.h"

#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

constexpr Extended kOneHundredth = 0.01L;

std::int32_t LotsFromQuotient(double balance, std::int32_t perLot) {
  return Low32(TruncateToInt64(CheckedDivide(balance, static_cast<Extended>(perLot))));
}

struct TRunOutcome {
  double Balance;
  bool Ruined;
};

TRunOutcome PlayRun(const TSimulationParams& p, TSizingMode mode, TTradeRandom& random) {
  double balance = p.Deposit;
  double peak = balance;
  // Every run starts in mini lots.
  bool miniLots = true;
  for (std::int32_t trade = 0; trade < p.NumTrades; ++trade) {
    if (balance >= p.Switch) miniLots = false;
    const bool standardLots = mode == TSizingMode::smAutomatic && !miniLots;

    std::int32_t lots = 1;
    if (mode == TSizingMode::smSimple || (mode == TSizingMode::smAutomatic && miniLots)) {
      lots = LotsFromQuotient(balance, p.PerLot);
    } else if (standardLots) {
      lots = LotsFromQuotient(balance, WrappingMultiply(p.PerLot, 10));
    }
    if (lots > p.MaxLots) lots = p.MaxLots;
    if (lots < 1) lots = 1;

    const bool win = random.Below(100) < p.PercWins;
    std::int32_t amount = WrappingMultiply(lots, win ? p.AvgProfit : p.AvgLoss);
    if (standardLots) amount = WrappingMultiply(amount, 10);

    const Extended moved = win ? static_cast<Extended>(balance) + amount : static_cast<Extended>(balance) - amount;
    balance = StoreAsDouble(moved);
    if (balance > peak) peak = balance;

    const Extended drop = static_cast<Extended>(peak) - static_cast<Extended>(balance);
    const Extended limit = static_cast<Extended>(p.MaxDrawdown) * static_cast<Extended>(peak) * kOneHundredth;
    if (drop > limit) return {balance, true};
  }
  return {balance, false};
}

}  // namespace

TSimulationResult TRuinSimulator::Run(const TSimulationParams& params, TSimulationHost& host,
                                      TTradeRandom& random) const {
  random.Seed(clock_.Seconds());
  TSimulationResult result;
  for (std::int32_t run = 0; run < params.NumRuns && !host.StopRequested(); ++run) {
    const TRunOutcome outcome = PlayRun(params, host.SizingMode(), random);
    if (outcome.Ruined) ++result.RuinedRuns;
    result.BalanceSum = StoreAsDouble(static_cast<Extended>(result.BalanceSum) + outcome.Balance);
    ++result.RunsCompleted;
    host.RunFinished(run);
  }
  return result;
}

}  // namespace quorvan
