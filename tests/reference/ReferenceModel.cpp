/*
 * Plays a simulation trade by trade and returns the ruined runs, the sum of the ending balances
 * and the runs completed. The public overloads all end in Play, which seeds the random source and
 * either plays the runs itself or, given challenge rules or day starts, hands them to
 * PlayChallenges. Both loops size and draw a trade, round the new balance to double, raise the
 * peak and then test for ruin. All runs share one random source, so the number and order of the
 * draws are part of the result. In the lot modes balances are counted in ticks and become currency
 * only on their way out.
 */
#include "tests/reference/ReferenceModel.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "simulation/Exception.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/TradeList.h"

namespace quorvan::reference {
namespace {

// The intermediates are the engine's extended type, its arithmetic taken as
// given; the rules built on it are this model's own.
using Real = Extended;

// Floating-point faults as a trapping FPU would raise them.
Real Divide(Real a, Real b) {
  // The dividend decides the kind of fault: zero over zero is an invalid operation, anything else
  // over zero a division by zero. A PerLot of 0 arrives here as a zero divisor.
  if (b == 0) {
    if (a == 0) throw EInvalidOp();
    throw EZeroDivide();
  }
  return a / b;
}

// Every new balance and every new sum passes through here, so extended precision lasts only within
// one trade's arithmetic and each stored value is rounded to double once.
double ToDouble(Real x) {
  using std::fabs;
  if (fabs(x) > static_cast<Real>(std::numeric_limits<double>::max())) {
    // Values between DBL_MAX and DBL_MAX + half an ulp still round to DBL_MAX.
    if (std::isinf(static_cast<double>(x))) throw EOverflow();
  }
  return static_cast<double>(x);
}

// Truncate toward zero to 64 bits (out of range: -2^63), keep the low 32 bits.
std::int32_t TruncLow32(Real q) {
  // The result for a quotient out of range or NaN. Its low 32 bits are all zero, so the caller
  // gets 0 lots and raises them to 1.
  std::int64_t wide = std::numeric_limits<std::int64_t>::min();
  // -2^63 - 1 is exact with a 64-bit significand; as a sum, no literal of
  // another format rounds it.
  const Real below = static_cast<Real>(std::numeric_limits<std::int64_t>::min()) - 1;
  // One past the largest signed 64-bit value, hence built from an unsigned one.
  const Real twoPow63 = static_cast<Real>(std::uint64_t{1} << 63U);
  // Both ends are exclusive because the cast is undefined for a value that does not fit after
  // truncation.
  if (q > below && q < twoPow63) wide = static_cast<std::int64_t>(q);
  // A quotient of 4294967299, which is 2^32 + 3, leaves 3 lots; 2147483648 turns into -2147483648,
  // which the caller raises to 1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide & 0xFFFFFFFF));
}

// Multiplies as unsigned numbers in 64 bits, where nothing overflows, and keeps the low half, so
// the product wraps instead of being undefined: 300000000 times 10 gives -1294967296.
std::int32_t Mul32(std::int32_t a, std::int32_t b) {
  const std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) * static_cast<std::uint32_t>(b);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(product & 0xFFFFFFFF));
}

// Ticks per currency unit of the balances: those of the list's amounts in
// the lot modes; 1 for the two outcomes, and in percent sizing, where
// balances are in currency.
std::int64_t TicksPerUnit(const TRunRules& rules) {
  // Ten for each decimal: a list with 2 decimals has 100 ticks to the unit, and a deposit of 3000
  // is played as 300000.
  std::int64_t scale = 1;
  if (rules.TradeList && !rules.PercentRisk) {
    for (std::int32_t i = 0; i < rules.TradeList->Decimals; ++i) scale = scale * 10;
  }
  return scale;
}

// A trade's amount in percent sizing: it risks Percent of its base, the
// balance before it or the deposit, a base at or below zero risking nothing
// (or, in lot steps, the one step every position takes at least).
// Outcome and unit are in ticks of the outcomes, ticksPerCurrency of them to
// a currency unit, balances in currency: a position in lot steps counts
// steps of the unit in currency, unit ÷ ticksPerCurrency.
Real PercentAmount(const TPercentRisk& risk, double balance, double deposit, double outcome, double unit,
                   std::int64_t ticksPerCurrency) {
  double base = deposit;
  switch (risk.Base) {
    case TRiskBase::rbBalance:
      base = balance;
      break;
    case TRiskBase::rbDeposit:
      base = deposit;
      break;
  }
  if (base <= 0.0) base = 0.0;
  const Real percent = static_cast<Real>(risk.Percent);
  const Real divisor = static_cast<Real>(100) * static_cast<Real>(unit);
  // Without lot steps the amount is in proportion to the base: 3000 at 2 percent, with a unit of
  // 25 and an outcome of 55, gives 3000 * 2 * 55 / (100 * 25) = 132. The products come first and
  // the single division last, as the order decides where the extended type rounds.
  if (!risk.StepsPerLot.has_value()) {
    Real amount = static_cast<Real>(base) * percent;
    amount = amount * static_cast<Real>(outcome);
    return amount / divisor;
  }
  // Scaling by the ticks cancels the ticks in the unit and in the outcome. With 100 steps per lot,
  // one tick to the unit, a base of 3010 at 2 percent and a unit of 25, 240.8 steps are cut to
  // 240, and an outcome of 55 pays 240 * 55 / 100 = 132.
  const Real steps = static_cast<Real>(*risk.StepsPerLot) * static_cast<Real>(ticksPerCurrency);
  Real lots = static_cast<Real>(base) * percent;
  lots = lots * steps;
  lots = lots / divisor;
  using std::floor;
  Real n = floor(lots);
  if (n < 1) n = 1;
  // The cap comes after the minimum of one step and so has the last word, the other way round than
  // with MaxLots in the lot modes.
  if (risk.MaxSteps.has_value() && n > static_cast<Real>(*risk.MaxSteps)) n = static_cast<Real>(*risk.MaxSteps);
  return n * static_cast<Real>(outcome) / steps;
}

// Challenges, and runs drawn from a list by whole days: phase after phase,
// each from the deposit, trade by trade, the rules tested in their order.
TSimulationResult PlayChallenges(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                 TTradeRandom& random, TRunObserver* observer) {
  const bool challenge = rules.Challenge.has_value();
  if (challenge) {
    // TradesPerDay is a divisor of the trade index below, so zero has to be refused first; without
    // a phase a run would play no trade at all.
    if (rules.Challenge->Phases.empty() || rules.Challenge->TradesPerDay < 1) throw std::invalid_argument("challenge");
    const TChallengeRules& c = *rules.Challenge;
    // The comparison is negated so that a NaN is refused together with negative and infinite
    // losses.
    if (c.TrailingLoss && !(*c.TrailingLoss >= 0.0 && std::isfinite(*c.TrailingLoss))) throw std::invalid_argument("trail");
    if (c.DailyLossPercent && !std::isfinite(*c.DailyLossPercent)) throw std::invalid_argument("daily");
    if (!std::isfinite(c.LockAt)) throw std::invalid_argument("lock");
  }
  const bool byDays = rules.TradeDayStarts != nullptr;
  const bool hasList = rules.TradeList != nullptr;
  if (byDays && !hasList) throw std::invalid_argument("days without a list");
  if (hasList) {
    RequireDrawableTradeList(*rules.TradeList);
    if (byDays) {
      // Each value is the first entry of a day, which lasts until the next start. Starting at 0,
      // rising strictly and staying inside the list, the starts give every entry to exactly one
      // day and leave no day empty: 0, 3, 5 over 8 entries are days of 3, 2 and 3 trades.
      const std::vector<std::int32_t>& starts = *rules.TradeDayStarts;
      if (starts.empty() || starts[0] != 0) throw std::invalid_argument("days");
      for (std::size_t i = 1; i < starts.size(); ++i) {
        if (starts[i] <= starts[i - 1]) throw std::invalid_argument("days");
      }
      if (static_cast<std::size_t>(starts.back()) >= rules.TradeList->Ticks.size()) throw std::invalid_argument("days");
    } else if (rules.Block < 1) {
      // The block length is a divisor too, but only where no days are drawn; runs by days ignore
      // it.
      throw std::invalid_argument("block");
    }
  }

  const std::int64_t scale = TicksPerUnit(rules);
  // Widened before scaling, as a 32-bit deposit in ticks can pass the 32-bit range.
  const double deposit = static_cast<double>(static_cast<std::int64_t>(params.Deposit) * scale);
  const double switchAt = static_cast<double>(static_cast<std::int64_t>(params.Switch) * scale);
  const std::int32_t entries = hasList ? static_cast<std::int32_t>(rules.TradeList->Ticks.size()) : 0;
  const std::int32_t tradingDays = byDays ? static_cast<std::int32_t>(rules.TradeDayStarts->size()) : 0;
  auto inCurrency = [&](double ticks) { return scale == 1 ? ticks : ticks / static_cast<double>(scale); };
  // The trailing loss and its lock are given in currency, while the floor is compared with
  // balances in ticks.
  auto inTicks = [&](double currency) { return scale == 1 ? currency : currency * static_cast<double>(scale); };

  // Without challenge rules, one phase without a goal or a time limit.
  std::vector<TChallengePhase> phases(1);
  // Without a challenge these values change nothing: the day count, its opening balance and the
  // minimum are read only under challenge rules.
  std::int32_t perDay = 1;
  std::int32_t minDays = 1;
  if (challenge) {
    phases = rules.Challenge->Phases;
    perDay = rules.Challenge->TradesPerDay;
    minDays = rules.Challenge->MinDays;
  }

  TSimulationResult result;
  double balanceSum = 0.0;
  for (std::int32_t i = 0; i < params.NumRuns; ++i) {
    // A stop takes effect between runs only; a run once begun is played to its end and counted.
    if (host.StopRequested()) break;
    // Asked once per run, so a change of mode applies from the next run on.
    const TSizingMode mode = host.SizingMode();
    const bool keepBalances = observer != nullptr && observer->WantsTradeBalances(i);
    std::vector<double> balances;
    TRunRecord record;
    double balance = deposit;
    std::int32_t losingStreak = 0;
    std::int32_t daysOfPassedPhases = 0;

    for (std::size_t phaseIndex = 0; phaseIndex < phases.size(); ++phaseIndex) {
      const TChallengePhase& phase = phases[phaseIndex];
      // Balance, peak, highest balance, day count and lot flag start afresh in each phase. The
      // record, the kept balances, the losing streak and the random source carry on from the phase
      // before.
      balance = deposit;
      double peak = deposit;
      double highest = deposit;
      double dayStart = deposit;
      bool miniLotFlag = true;
      std::int32_t day = 0;
      std::int32_t blockStart = 0;
      std::int32_t dayNext = 0;  // the next entry of the drawn day, and one past its last
      std::int32_t dayEnd = 0;
      // Stands if the trades or the phase's days run out before a rule decides. NumTrades limits
      // each phase by itself, not the phases together.
      TChallengeEnd end = TChallengeEnd::ceOutOfTime;

      for (std::int32_t t = 0; t < params.NumTrades; ++t) {
        // With drawn days, a new one begins when the last is used up; both marks start at 0, so
        // the first trade opens a day too. Otherwise one begins every perDay trades, with perDay 3
        // at t = 0, 3, 6.
        const bool newDay = byDays ? dayNext == dayEnd : t % perDay == 0;
        if (newDay) {
          // Tested before the day is counted and before anything is drawn for it: with MaxDays 5,
          // the trade that would open a sixth day finds day at 5 and ends the phase.
          if (challenge && phase.MaxDays && day >= *phase.MaxDays) break;
          // The highest balance at the end of the day before.
          if (challenge && day > 0 && rules.Challenge->TrailAt == TTrailPoint::tpDayEnd && balance > highest) {
            highest = balance;
          }
          day += 1;
          dayStart = balance;
        }

        if (rules.PercentRisk) {
          double outcome = 0.0;
          double unit = 0.0;
          // The list's own scale, not the local one, which is 1 in percent sizing: outcomes are in
          // ticks here while the balance is in currency.
          const std::int64_t ticks = hasList ? rules.TradeList->Scale() : 1;
          if (hasList) {
            std::int64_t place = 0;
            if (byDays) {
              if (dayNext == dayEnd) {
                const std::int32_t drawn = random.Below(tradingDays);
                dayNext = (*rules.TradeDayStarts)[static_cast<std::size_t>(drawn)];
                // The last day has no start behind it and runs to the end of the list: with starts
                // 0, 3, 5 and 8 entries, drawing 2 plays entries 5, 6 and 7.
                dayEnd = drawn + 1 < tradingDays ? (*rules.TradeDayStarts)[static_cast<std::size_t>(drawn + 1)] : entries;
              }
              place = dayNext;
              dayNext += 1;
            } else {
              if (t % rules.Block == 0) blockStart = random.Below(entries);
              // Wraps round the end of the list: with 8 entries, a block of 4 drawn at 6 takes 6,
              // 7, 0, 1. The sum is 64-bit so that a long block cannot overflow it.
              place = (static_cast<std::int64_t>(blockStart) + t % rules.Block) % entries;
            }
            const std::int64_t entry = rules.TradeList->Ticks[static_cast<std::size_t>(place)];
            outcome = static_cast<double>(entry);
            unit = rules.PercentRisk->Unit;
            // An entry of exactly 0 ends a streak just as a gain does.
            losingStreak = entry < 0 ? losingStreak + 1 : 0;
            if (losingStreak > record.LongestLosingStreak) record.LongestLosingStreak = losingStreak;
          } else {
            const std::int32_t d = random.Below(100);
            // With PercWins 30 a draw of 29 wins and one of 30 loses. The loss gets its sign here
            // because PercentAmount returns a signed amount, while the lot modes subtract a
            // positive one.
            outcome = d < params.PercWins ? static_cast<double>(params.AvgProfit) : -static_cast<double>(params.AvgLoss);
            // With the average loss as the unit, a loss without lot steps costs just the
            // percentage risked: 3000 at 2 percent loses 60, whatever AvgLoss is, as long as it is
            // not zero.
            unit = static_cast<double>(params.AvgLoss);
          }
          balance = ToDouble(static_cast<Real>(balance) + PercentAmount(*rules.PercentRisk, balance, deposit, outcome, unit, ticks));
        } else {
          // Cleared by the first trade that opens with the balance at Switch or above, and not set
          // again before the next phase, even if the balance falls back. Only smAutomatic reads
          // it.
          if (!(switchAt > balance)) miniLotFlag = false;
          std::int32_t lots = 0;
          bool standardLots = false;
          switch (mode) {
            case TSizingMode::smNone:
              lots = 1;
              break;
            case TSizingMode::smSimple:
              // Balance and lot price are both in ticks, so the scale cancels: with 2 decimals, a
              // balance of 300000 ticks at PerLot 500 gives 300000 / 50000 = 6 lots.
              lots = TruncLow32(Divide(balance, static_cast<Real>(static_cast<std::int64_t>(params.PerLot) * scale)));
              break;
            case TSizingMode::smAutomatic:
              if (miniLotFlag) {
                lots = TruncLow32(Divide(balance, static_cast<Real>(static_cast<std::int64_t>(params.PerLot) * scale)));
              } else {
                // A standard lot costs ten times PerLot, wrapped to 32 bits before it is widened,
                // and counts tenfold below. A balance of 12000 at PerLot 500 gives 2 of them,
                // worth 20 small lots, where the mini lots would give 24.
                lots = TruncLow32(
                    Divide(balance, static_cast<Real>(static_cast<std::int64_t>(Mul32(params.PerLot, 10)) * scale)));
                standardLots = true;
              }
              break;
          }
          // The cap comes first and the minimum second, so a MaxLots of 0 or less still trades one
          // lot. It limits the count before the tenfold of standard lots.
          if (lots > params.MaxLots) lots = params.MaxLots;
          if (lots < 1) lots = 1;

          if (hasList) {
            std::int64_t place = 0;
            if (byDays) {
              // The same draws as in percent sizing, so a seed picks the same entries in either
              // sizing for as long as the runs last equally long.
              if (dayNext == dayEnd) {
                const std::int32_t drawn = random.Below(tradingDays);
                dayNext = (*rules.TradeDayStarts)[static_cast<std::size_t>(drawn)];
                dayEnd = drawn + 1 < tradingDays ? (*rules.TradeDayStarts)[static_cast<std::size_t>(drawn + 1)] : entries;
              }
              place = dayNext;
              dayNext += 1;
            } else {
              if (t % rules.Block == 0) blockStart = random.Below(entries);
              place = (static_cast<std::int64_t>(blockStart) + t % rules.Block) % entries;
            }
            const std::int64_t entry = rules.TradeList->Ticks[static_cast<std::size_t>(place)];
            // Lots times ten is formed in 64 bits and multiplied by the entry in the extended
            // type, so list amounts do not wrap as those of the two outcomes do.
            const std::int64_t lotUnits = static_cast<std::int64_t>(lots) * (standardLots ? 10 : 1);
            balance = ToDouble(static_cast<Real>(balance) + static_cast<Real>(lotUnits) * static_cast<Real>(entry));
            losingStreak = entry < 0 ? losingStreak + 1 : 0;
            if (losingStreak > record.LongestLosingStreak) record.LongestLosingStreak = losingStreak;
          } else {
            const bool win = random.Below(100) < params.PercWins;
            // Held to 32 bits at each product: 50000 lots of 50000 become -1794967296, and a win
            // of that amount lowers the balance.
            std::int32_t amount = win ? Mul32(lots, params.AvgProfit) : Mul32(lots, params.AvgLoss);
            if (standardLots) amount = Mul32(amount, 10);
            balance = win ? ToDouble(static_cast<Real>(balance) + static_cast<Real>(amount))
                          : ToDouble(static_cast<Real>(balance) - static_cast<Real>(amount));
          }
        }
        // Counts on through all phases, so PassTrade below is a position in the whole run and not
        // in the last phase.
        record.Trades += 1;
        if (keepBalances) balances.push_back(inCurrency(balance));
        if (balance > peak) peak = balance;
        // A peak at or below zero is left out, as the share would divide by zero or change its
        // sign. The peak restarts with each phase, but the record keeps the worst share of them
        // all.
        if (peak > 0.0 && (peak - balance) / peak > record.MaxDrawdown) record.MaxDrawdown = (peak - balance) / peak;

        // The maximum loss: the ruin rule.
        double reference = peak;
        switch (rules.Ruin) {
          case TRuinRule::rrPeak:
            reference = peak;
            break;
          case TRuinRule::rrDeposit:
            reference = deposit;
            break;
        }
        // Percent times reference times a hundredth, rounded after each step in the extended type.
        // Only a loss strictly above the limit ends the phase: at 30 percent of a peak of 3000, a
        // fall of 899 goes on and one of 901 does not.
        Real ruinLimit = static_cast<Real>(params.MaxDrawdown);
        ruinLimit = ruinLimit * static_cast<Real>(reference);
        ruinLimit = ruinLimit * kOneHundredth;
        // The first rule broken names the end: maximum loss before trailing floor before daily
        // loss. A trade that breaks several is put down to the earliest.
        bool failed = false;
        if (static_cast<Real>(reference) - static_cast<Real>(balance) > ruinLimit) {
          end = TChallengeEnd::ceMaxLoss;
          failed = true;
        }
        if (!failed && challenge && rules.Challenge->TrailingLoss) {
          const Real trailFloor = static_cast<Real>(highest) - static_cast<Real>(inTicks(*rules.Challenge->TrailingLoss));
          const Real lockedFloor = static_cast<Real>(deposit) + static_cast<Real>(inTicks(rules.Challenge->LockAt));
          // The floor follows the highest balance until it reaches the deposit plus LockAt, and
          // stays there. With a deposit of 3000, a trailing loss of 200 and LockAt 0, a high of
          // 3100 puts it at 2900 and a high of 3500 at 3000, not 3300. A balance exactly on the
          // floor survives.
          const Real floor = trailFloor < lockedFloor ? trailFloor : lockedFloor;
          if (static_cast<Real>(balance) < floor) {
            end = TChallengeEnd::ceTrailingFloor;
            failed = true;
          }
        }
        // The loss is counted from the day's opening balance in either case; DailyFrom only picks
        // what the percentage is taken of. At 5 percent, a day opened at 3400 on a deposit of 3000
        // may lose about 150 or about 170.
        if (!failed && challenge && rules.Challenge->DailyLossPercent) {
          const double dailyReference =
              rules.Challenge->DailyFrom == TDailyReference::drDeposit ? deposit : dayStart;
          Real dailyLimit = static_cast<Real>(*rules.Challenge->DailyLossPercent);
          dailyLimit = dailyLimit * static_cast<Real>(dailyReference);
          dailyLimit = dailyLimit * kOneHundredth;
          if (static_cast<Real>(dayStart) - static_cast<Real>(balance) > dailyLimit) {
            end = TChallengeEnd::ceDailyLoss;
            failed = true;
          }
        }
        // Leaves before the goal is looked at, so a trade that breaks a rule cannot pass the
        // phase.
        if (failed) break;
        const Real gain = static_cast<Real>(balance) - static_cast<Real>(deposit);
        // A goal reached too early has to be held: with a minimum of 3 days, a gain made on day 1
        // passes at the first trade of day 3 if it still stands after that trade.
        if (challenge && day >= minDays) {
          Real target = static_cast<Real>(phase.GoalPercent);
          target = target * static_cast<Real>(deposit);
          target = target * kOneHundredth;
          if (gain >= target) {
            end = TChallengeEnd::cePassed;
            break;
          }
        }
        // Without a challenge the goal ends nothing. The first trade to reach it is noted, and 0
        // means that none has.
        if (!challenge && observer != nullptr && rules.GoalPercent && record.GoalTrade == 0) {
          Real target = static_cast<Real>(*rules.GoalPercent);
          target = target * static_cast<Real>(deposit);
          target = target * kOneHundredth;
          if (gain >= target) record.GoalTrade = record.Trades;
        }
        // Raised after this trade's tests, so a new high moves the floor from the next trade on.
        if (challenge && rules.Challenge->TrailAt == TTrailPoint::tpEveryTrade && balance > highest) highest = balance;
      }

      if (end == TChallengeEnd::cePassed) {
        record.PhasesPassed += 1;
        daysOfPassedPhases += day;
        // The only way into a further phase; every other end falls through to the break below and
        // closes the run.
        if (phaseIndex + 1 < phases.size()) continue;
        record.PassDay = daysOfPassedPhases;
        record.PassTrade = record.Trades;
      }
      // Running out of time is not ruin. Without a challenge the maximum loss is the only one of
      // the three that can occur.
      record.Ruined =
          end == TChallengeEnd::ceMaxLoss || end == TChallengeEnd::ceTrailingFloor || end == TChallengeEnd::ceDailyLoss;
      record.ChallengeEnd = challenge ? end : TChallengeEnd::ceNone;
      break;
    }

    if (record.Ruined) result.RuinedRuns += 1;
    // Adds the balance of the last phase played, still in ticks. The division into currency waits
    // until all runs are summed, so it rounds only once.
    balanceSum = ToDouble(static_cast<Real>(balanceSum) + static_cast<Real>(balance));
    result.RunsCompleted += 1;
    if (observer != nullptr) {
      if (!hasList) record.LongestLosingStreak = 0;
      // The observer gets the balances first, all phases in one sequence, then the record; the
      // host hears of the run last.
      if (keepBalances && !balances.empty()) observer->TradeBalances(i, 0, balances);
      record.EndingBalance = inCurrency(balance);
      observer->RunEnded(i, record);
    }
    host.RunFinished(i);
  }
  result.BalanceSum = inCurrency(balanceSum);
  return result;
}

// Plays runs without phases or days. A null observer means that nobody wants the records.
TSimulationResult Play(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                       TTradeRandom& random, std::uint32_t seed, TRunObserver* observer) {
  // Seeded once for all runs, before either loop is chosen. Each run draws on where the last one
  // stopped, so a run cut short by ruin shifts the draws of all later ones.
  random.Seed(seed);
  if (rules.Challenge || rules.TradeDayStarts) return PlayChallenges(params, rules, host, random, observer);
  std::int32_t ruinedRuns = 0;
  double balanceSum = 0.0;
  std::int32_t runs = 0;

  // Every balance is a whole number of ticks.
  const std::int64_t scale = TicksPerUnit(rules);
  const double deposit = static_cast<double>(static_cast<std::int64_t>(params.Deposit) * scale);
  const double switchAt = static_cast<double>(static_cast<std::int64_t>(params.Switch) * scale);
  const bool hasList = rules.TradeList != nullptr;
  const std::int32_t entries = hasList ? static_cast<std::int32_t>(rules.TradeList->Ticks.size()) : 0;
  // The goal shows up only in the record for the observer, so without one it is not tested.
  const bool goal = observer != nullptr && rules.GoalPercent.has_value();

  for (std::int32_t i = 0; i < params.NumRuns; ++i) {
    if (host.StopRequested()) break;
    double balance = deposit;
    double peak = balance;
    const TSizingMode mode = host.SizingMode();
    bool miniLotFlag = true;
    double maxDrawdown = 0.0;
    std::int32_t trades = 0;
    bool ruined = false;
    std::int32_t goalTrade = 0;
    std::int32_t losingStreak = 0;
    std::int32_t longestLosingStreak = 0;
    std::int32_t blockStart = 0;
    const bool keepBalances = observer != nullptr && observer->WantsTradeBalances(i);
    std::vector<double> balances;

    for (std::int32_t t = 0; t < params.NumTrades; ++t) {
      if (rules.PercentRisk) {
        double outcome = 0.0;
        double unit = 0.0;
        const std::int64_t ticks = hasList ? rules.TradeList->Scale() : 1;
        if (hasList) {
          if (t % rules.Block == 0) blockStart = random.Below(entries);
          const std::int64_t place = (static_cast<std::int64_t>(blockStart) + t % rules.Block) % entries;
          const std::int64_t entry = rules.TradeList->Ticks[static_cast<std::size_t>(place)];
          outcome = static_cast<double>(entry);
          unit = rules.PercentRisk->Unit;
          // The streak, too, is only reported to the observer. Counting it touches neither the
          // draws nor the balance.
          if (observer != nullptr) {
            losingStreak = entry < 0 ? losingStreak + 1 : 0;
            if (losingStreak > longestLosingStreak) longestLosingStreak = losingStreak;
          }
        } else {
          const std::int32_t d = random.Below(100);
          outcome = d < params.PercWins ? static_cast<double>(params.AvgProfit) : -static_cast<double>(params.AvgLoss);
          unit = static_cast<double>(params.AvgLoss);
        }
        const Real amount = PercentAmount(*rules.PercentRisk, balance, deposit, outcome, unit, ticks);
        balance = ToDouble(static_cast<Real>(balance) + amount);
      } else {
        // The balance before the trade decides, so a trade that lifts it to Switch is itself still
        // sized in mini lots.
        if (!(switchAt > balance)) miniLotFlag = false;

        std::int32_t lots = 0;
        bool standardLots = false;
        switch (mode) {
          case TSizingMode::smNone:
            lots = 1;
            break;
          case TSizingMode::smSimple:
            lots = TruncLow32(Divide(balance, static_cast<Real>(static_cast<std::int64_t>(params.PerLot) * scale)));
            break;
          case TSizingMode::smAutomatic:
            if (miniLotFlag) {
              lots = TruncLow32(Divide(balance, static_cast<Real>(static_cast<std::int64_t>(params.PerLot) * scale)));
            } else {
              lots = TruncLow32(
                  Divide(balance, static_cast<Real>(static_cast<std::int64_t>(Mul32(params.PerLot, 10)) * scale)));
              standardLots = true;
            }
            break;
        }
        if (lots > params.MaxLots) lots = params.MaxLots;
        if (lots < 1) lots = 1;

        if (hasList) {
          // One draw per block of trades, the block's trades taking the
          // entries from the drawn one on, round the end of the list.
          if (t % rules.Block == 0) blockStart = random.Below(entries);
          const std::int64_t place = (static_cast<std::int64_t>(blockStart) + t % rules.Block) % entries;
          const std::int64_t entry = rules.TradeList->Ticks[static_cast<std::size_t>(place)];
          const std::int64_t lotUnits = static_cast<std::int64_t>(lots) * (standardLots ? 10 : 1);
          const Real amount = static_cast<Real>(lotUnits) * static_cast<Real>(entry);
          balance = ToDouble(static_cast<Real>(balance) + amount);
          if (observer != nullptr) {
            losingStreak = entry < 0 ? losingStreak + 1 : 0;
            if (losingStreak > longestLosingStreak) longestLosingStreak = losingStreak;
          }
        } else {
          // One draw for each trade, whereas a list draws once per block; the two use up the
          // random source at different rates.
          const std::int32_t d = random.Below(100);
          const bool win = d < params.PercWins;

          std::int32_t amount = win ? Mul32(lots, params.AvgProfit) : Mul32(lots, params.AvgLoss);
          if (standardLots) amount = Mul32(amount, 10);

          if (win) {
            balance = ToDouble(static_cast<Real>(balance) + static_cast<Real>(amount));
          } else {
            balance = ToDouble(static_cast<Real>(balance) - static_cast<Real>(amount));
          }
        }
      }

      // Taken before the ruin test, so the last balance of a ruined run is the one that ruined it.
      if (keepBalances) balances.push_back(scale == 1 ? balance : balance / static_cast<double>(scale));
      // Raised before the loss is measured, so a trade that sets a new peak has a loss of zero
      // against it.
      if (balance > peak) peak = balance;
      trades += 1;
      if (peak > 0.0) {
        const double share = (peak - balance) / peak;
        if (share > maxDrawdown) maxDrawdown = share;
      }

      double reference = peak;
      // Under rrDeposit the reference stays put, so gains widen the room: with a deposit of 3000,
      // a limit of 30 percent and a peak of 4000, that rule allows a fall to about 2100, where
      // rrPeak stops at about 2800.
      switch (rules.Ruin) {
        case TRuinRule::rrPeak:
          reference = peak;
          break;
        case TRuinRule::rrDeposit:
          reference = deposit;
          break;
      }
      const Real lhs = static_cast<Real>(reference) - static_cast<Real>(balance);
      Real rhs = static_cast<Real>(params.MaxDrawdown);
      rhs = rhs * static_cast<Real>(reference);
      rhs = rhs * kOneHundredth;
      if (lhs > rhs) {
        ruinedRuns += 1;
        ruined = true;
        break;
      }

      // Reached only by a trade that did not ruin the run, as the break above comes first.
      if (goal && goalTrade == 0) {
        const Real gain = static_cast<Real>(balance) - static_cast<Real>(deposit);
        Real target = static_cast<Real>(*rules.GoalPercent);
        target = target * static_cast<Real>(deposit);
        target = target * kOneHundredth;
        if (gain >= target) goalTrade = trades;
      }
    }

    // A ruined run counts with the balance at which it stopped.
    balanceSum = ToDouble(static_cast<Real>(balanceSum) + static_cast<Real>(balance));
    runs += 1;
    // Skipped for a run without a trade, which still gets its record below, ending at the deposit.
    if (keepBalances && !balances.empty()) observer->TradeBalances(i, 0, balances);
    if (observer != nullptr) {
      const double ending = scale == 1 ? balance : balance / static_cast<double>(scale);
      observer->RunEnded(i, {.EndingBalance = ending,
                             .MaxDrawdown = maxDrawdown,
                             .Trades = trades,
                             .Ruined = ruined,
                             .GoalTrade = goalTrade,
                             .LongestLosingStreak = longestLosingStreak});
    }
    host.RunFinished(i);
  }

  TSimulationResult result;
  result.RuinedRuns = ruinedRuns;
  // Ruin was judged in ticks throughout; only this sum and the values for the observer are turned
  // into currency.
  result.BalanceSum = scale == 1 ? balanceSum : balanceSum / static_cast<double>(scale);
  result.RunsCompleted = runs;
  return result;
}

}  // namespace

// Plays under a default-constructed TRunRules, with no observer.
TSimulationResult RunReferenceModel(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random,
                                    std::uint32_t seed) {
  return Play(params, {}, host, random, seed, nullptr);
}

TSimulationResult RunReferenceModel(const TSimulationParams& params, TSimulationHost& host, TTradeRandom& random,
                                    std::uint32_t seed, TRunObserver& observer) {
  return Play(params, {}, host, random, seed, &observer);
}

// The null observer also switches off the goal test. The result is the same as with an observer,
// since neither the draws nor the balances depend on one.
TSimulationResult RunReferenceModel(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                    TTradeRandom& random, std::uint32_t seed) {
  return Play(params, rules, host, random, seed, nullptr);
}

TSimulationResult RunReferenceModel(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                                    TTradeRandom& random, std::uint32_t seed, TRunObserver& observer) {
  return Play(params, rules, host, random, seed, &observer);
}

}  // namespace quorvan::reference
