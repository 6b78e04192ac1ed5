#include "simulation/ChallengeTrades.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/Int128.h"
#include "simulation/IntegerTrades.h"
#include "simulation/LotDivision.h"
#include "simulation/OutcomeBits.h"
#include "simulation/PercentAmount.h"
#include "simulation/RuinRule.h"
#include "simulation/SizingRule.h"
#include "simulation/TradeDayOutcomes.h"
#include "simulation/TradeListOutcomes.h"
#include "simulation/TradeOutcomes.h"

namespace quorvan {
namespace {

// The trades of a run played by one call of an outcome source: a phase
// asks for kFirstStretch first, then twice as many each time up to
// kStretch, since challenges often end within a few days and the outcomes
// readied beyond the end cost as much as those played.
constexpr std::int32_t kFirstStretch = 16;
constexpr std::int32_t kStretch = 1024;
static_assert(kStretch <= TTradeListOutcomes::kMaxBlock && kStretch <= TTradeDayOutcomes::kMaxBlock &&
              kStretch <= TTradeOutcomes::kMaxBlock);

// Balances of whole ticks within this are exact in a double, and so are
// their sums and differences in 64-bit integers.
constexpr std::int64_t kExactTicks = std::int64_t{1} << 53;
// The integer bounds stand for limits beyond this: every drop, gain and
// balance of the exact trades lies far inside it.
constexpr std::int64_t kBeyondTicks = std::int64_t{1} << 62;

// A whole number of ticks n compares with an extended limit L as with its
// floor (n > L exactly when n > ⌊L⌋) or its ceiling (n < L, n >= L exactly
// as with ⌈L⌉), both held within ±kBeyondTicks. Limits are finite
// (RequirePlayableChallenge).
std::int64_t FloorTicks(Extended limit) {
  using std::floor;
  if (limit >= static_cast<Extended>(kBeyondTicks)) return kBeyondTicks;
  if (limit <= -static_cast<Extended>(kBeyondTicks)) return -kBeyondTicks;
  return static_cast<std::int64_t>(floor(limit));
}
std::int64_t CeilTicks(Extended limit) { return -FloorTicks(-limit); }

// One TLotRule in 64-bit integers, where the general rule is proven to give
// the same count (LotDivision.h): for a balance b with |b| < BalanceBound.
struct TExactLots {
  bool Usable = false;
  bool OneLot = true;
  TLotDivision Division;
  std::int64_t BalanceBound = kExactTicks + 1;

  TExactLots() = default;
  TExactLots(const TSimulationParams& p, const TLotRule& rule, std::int64_t scale) : OneLot(rule.OneLot) {
    Usable = true;
    if (OneLot) return;
    const std::int64_t divisor = static_cast<std::int64_t>(WrappingMultiply(p.PerLot, rule.PerLotFactor)) * scale;
    // A zero divisor faults, which the general rule raises.
    if (divisor == 0) {
      Usable = false;
      return;
    }
    Division = TLotDivision::For(divisor, p.MaxLots);
    const TUint128 bound = static_cast<TUint128>(Division.Magnitude) << 31U;
    if (bound < static_cast<TUint128>(BalanceBound)) BalanceBound = static_cast<std::int64_t>(bound);
  }

  [[nodiscard]] std::int64_t Lots(std::int64_t balance) const {
    if (OneLot) return 1;
    const bool negative = Division.Negative;
    switch (Division.Quotient) {
      case TQuotient::kItself:
        return negative ? Division.Lots<true, TQuotient::kItself>(balance)
                        : Division.Lots<false, TQuotient::kItself>(balance);
      case TQuotient::kHighWord:
        return negative ? Division.Lots<true, TQuotient::kHighWord>(balance)
                        : Division.Lots<false, TQuotient::kHighWord>(balance);
      case TQuotient::kShiftedHighWord: break;
    }
    return negative ? Division.Lots<true, TQuotient::kShiftedHighWord>(balance)
                    : Division.Lots<false, TQuotient::kShiftedHighWord>(balance);
  }
};

// The goal test gain >= fl(fl(GoalPercent × deposit) × kOneHundredth), and
// the gain of whole ticks at which it holds.
struct TGoal {
  bool Set = false;
  Extended Gain = 0;
  std::int64_t GainTicks = 0;

  TGoal() = default;
  TGoal(std::optional<std::int32_t> percent, double deposit)
      : Set(percent.has_value()),
        Gain(Set ? static_cast<Extended>(*percent) * static_cast<Extended>(deposit) * kOneHundredth : 0),
        GainTicks(CeilTicks(Gain)) {}
};

struct TPhasePlan {
  // Unset: no goal ends the phase (a run without challenge rules).
  TGoal Goal;
  std::optional<std::int32_t> MaxDays;
};

// The rules of a simulation in ticks: currency units for the two outcomes,
// 10^-Decimals of them for a trade list.
struct TChallengePlan {
  // 1 also for a list in percent sizing, whose balances are in currency.
  std::int64_t Scale = 1;
  double Deposit = 0.0;
  double Switch = 0.0;
  TRuinRule Ruin = TRuinRule::rrPeak;
  bool Challenge = false;
  std::int32_t TradesPerDay = 1;
  bool HasDailyLimit = false;
  Extended DailyLossPercent = 0;
  // A whole percent below 1024 tests a day's drop of whole ticks within
  // 2^53 in integers, as the ruin rule does (RuinedByDrawdown).
  bool WholeDailyPercent = false;
  std::int64_t DailyPercentTicks = 0;
  TDailyReference DailyFrom = TDailyReference::drDayStart;
  // The trailing loss and the lock in ticks, each rounded to a double once.
  bool Trails = false;
  Extended TrailingLoss = 0;
  TTrailPoint TrailAt = TTrailPoint::tpEveryTrade;
  // The highest the floor rises: deposit + lock, in extended precision.
  Extended FloorCap = 0;
  // With a trailing loss of whole ticks within 2^53, the floor below a
  // balance h of whole ticks within 2^53 is exact, and a balance b is below
  // it exactly when b < min(h − WholeTrail, ⌈FloorCap⌉).
  bool WholeTrail = false;
  std::int64_t TrailTicks = 0;
  std::int64_t FloorCapAt = 0;
  std::int32_t MinDays = 1;
  std::vector<TPhasePlan> Phases;
  // A run without challenge rules records the trade that reached this goal.
  TGoal RecordedGoal;
  // Percent sizing in place of the sizing mode's lots, and the unit of its
  // outcomes: AvgLoss for the two outcomes, the risk unit for a list.
  std::optional<TPercentRisk> PercentRisk;
  double PercentUnit = 0.0;
  // Ticks per currency unit of the outcomes: 1, or the list's Scale.
  std::int64_t PercentTicks = 1;
  // The lots of each mode before and after its switch, in integers; none
  // in percent sizing, whose balances are not whole ticks.
  std::array<std::array<TExactLots, 2>, kSizingModes.size()> ExactLots{};

  TChallengePlan(const TSimulationParams& p, const TRunRules& rules)
      : Scale(rules.TradeList && !rules.PercentRisk ? rules.TradeList->Scale() : 1),
        // Both within 2^51, exact in a double.
        Deposit(static_cast<double>(static_cast<std::int64_t>(p.Deposit) * Scale)),
        Switch(static_cast<double>(static_cast<std::int64_t>(p.Switch) * Scale)),
        Ruin(rules.Ruin),
        Challenge(rules.Challenge.has_value()),
        PercentRisk(rules.PercentRisk) {
    if (PercentRisk) PercentUnit = rules.TradeList ? PercentRisk->Unit : static_cast<double>(p.AvgLoss);
    if (PercentRisk && rules.TradeList) PercentTicks = rules.TradeList->Scale();
    if (!PercentRisk) {
      for (const TSizingMode mode : kSizingModes) {
        const TSizingRule rule = SizingRule(mode);
        ExactLots[SizingIndex(mode)] = {TExactLots(p, rule.Lots, Scale), TExactLots(p, rule.SwitchedLots, Scale)};
      }
    }
    if (!rules.Challenge) {
      Phases.push_back({});
      RecordedGoal = TGoal(rules.GoalPercent, Deposit);
      return;
    }
    const TChallengeRules& c = *rules.Challenge;
    TradesPerDay = c.TradesPerDay;
    HasDailyLimit = c.DailyLossPercent.has_value();
    if (HasDailyLimit) {
      DailyLossPercent = static_cast<Extended>(*c.DailyLossPercent);
      const double percent = *c.DailyLossPercent;
      WholeDailyPercent = percent < 1024.0 && percent > -1024.0 && percent == std::floor(percent);
      if (WholeDailyPercent) DailyPercentTicks = static_cast<std::int64_t>(percent);
    }
    DailyFrom = c.DailyFrom;
    Trails = c.TrailingLoss.has_value();
    if (Trails) TrailingLoss = static_cast<Extended>(InTicks(*c.TrailingLoss));
    TrailAt = c.TrailAt;
    FloorCap = static_cast<Extended>(Deposit) + static_cast<Extended>(InTicks(c.LockAt));
    FloorCapAt = CeilTicks(FloorCap);
    if (Trails) {
      const double trail = InTicks(*c.TrailingLoss);
      WholeTrail = trail <= static_cast<double>(kExactTicks) && trail == std::floor(trail);
      if (WholeTrail) TrailTicks = static_cast<std::int64_t>(trail);
    }
    MinDays = c.MinDays;
    for (const TChallengePhase& phase : c.Phases) Phases.push_back({TGoal(phase.GoalPercent, Deposit), phase.MaxDays});
  }

  [[nodiscard]] double InTicks(double currency) const {
    return Scale == 1 ? currency : currency * static_cast<double>(Scale);
  }
  [[nodiscard]] double InCurrency(double ticks) const {
    return Scale == 1 ? ticks : ticks / static_cast<double>(Scale);
  }
};

// The amount one lot of trade t trades: the two outcomes by the win flag,
// wrapped to 32 bits, or the list's entry.
Extended TradeAmount(const TSimulationParams& p, TOutcomeBits wins, std::int32_t t, std::int32_t lots,
                     std::int32_t amountFactor) {
  const bool win = wins.Win(t);
  const std::int32_t amount = WrappingMultiply(WrappingMultiply(lots, win ? p.AvgProfit : p.AvgLoss), amountFactor);
  return win ? static_cast<Extended>(amount) : -static_cast<Extended>(amount);
}
Extended TradeAmount(const TSimulationParams& /*p*/, const std::int64_t* amounts, std::int32_t t, std::int32_t lots,
                     std::int32_t amountFactor) {
  return static_cast<Extended>(static_cast<std::int64_t>(lots) * amountFactor) * static_cast<Extended>(amounts[t]);
}

// The amount of trade t in ticks of `lots` lots, in integers: false where
// the product passes 64 bits (the general rule then plays the trade).
bool ExactAmount(const TSimulationParams& p, TOutcomeBits wins, std::int32_t t, std::int64_t lots,
                 std::int32_t amountFactor, std::int64_t& amount) {
  // Selected by masks rather than a branch on the outcome, which no
  // predictor foresees.
  const auto win = static_cast<std::uint32_t>(wins.Win(t));
  const std::uint32_t winMask = 0U - win;
  const auto perLot = static_cast<std::int32_t>((static_cast<std::uint32_t>(p.AvgProfit) & winMask) |
                                                (static_cast<std::uint32_t>(p.AvgLoss) & ~winMask));
  const std::int32_t magnitude = WrappingMultiply(WrappingMultiply(static_cast<std::int32_t>(lots), perLot), amountFactor);
  const std::int64_t lossMask = static_cast<std::int64_t>(win) - 1;
  amount = (std::int64_t{magnitude} ^ lossMask) - lossMask;
  return true;
}
bool ExactAmount(const TSimulationParams& /*p*/, const std::int64_t* amounts, std::int32_t t, std::int64_t lots,
                 std::int32_t amountFactor, std::int64_t& amount) {
  return !__builtin_mul_overflow(lots * amountFactor, amounts[t], &amount);
}

// The outcome per lot of trade t in percent sizing: AvgProfit or −AvgLoss,
// or the list's entry in ticks (exact in a double).
double PercentOutcome(const TSimulationParams& p, TOutcomeBits wins, std::int32_t t) {
  return wins.Win(t) ? static_cast<double>(p.AvgProfit) : -static_cast<double>(p.AvgLoss);
}
double PercentOutcome(const TSimulationParams& /*p*/, const std::int64_t* amounts, std::int32_t t) {
  return static_cast<double>(amounts[t]);
}

// Where a run stands, across its phases.
struct TChallengeRun {
  double Balance = 0.0;
  // The trades and the days of the phases played before the current one.
  std::int32_t Trades = 0;
  std::int32_t DaysBefore = 0;
  TChallengeEnd End = TChallengeEnd::ceNone;
  bool Ruined = false;
  std::int32_t PhasesPassed = 0;
  std::int32_t PassDay = 0;
  std::int32_t PassTrade = 0;
  // Kept only with records.
  double MaxDrawdown = 0.0;
  std::int32_t GoalTrade = 0;
  std::int32_t LosingStreak = 0;
  std::int32_t LongestLosingStreak = 0;
};

// Where the balances after each trade go, when the observer wants them.
struct TBalanceSink {
  TRunObserver* Observer = nullptr;
  std::int32_t Run = 0;
  double* Stretch = nullptr;
};

template <typename TSource>
constexpr bool kDrawsDays = std::is_same_v<TSource, TTradeDayOutcomes>;
template <typename TSource>
constexpr bool kDrawsList = !std::is_same_v<TSource, TTradeOutcomes>;

// Plays one phase of a run from the deposit and says how it ended:
// cePassed at its goal, a failure, or ceOutOfTime when its days or its
// trades are used up. A faulting lot quotient raises before its trade takes
// an outcome, an overflowing balance after.
//
// In the lot modes, trades are played in 64-bit integers for as long as
// every balance stays a whole number of ticks within 2^53, the lot count is
// proven exact (TExactLots) and the amount fits: the sums are then those of
// the extended intermediates, and each limit is compared as its floor or
// ceiling (FloorTicks), so that the integers give every result the general
// rules would. From the first trade outside that, the phase goes on by the
// general rules.
template <bool kRecord, typename TSource>
TChallengeEnd PlayPhase(const TSimulationParams& p, const TChallengePlan& plan, const TPhasePlan& phase,
                        TSizingMode mode, TChallengeRun& run, TSource& outcomes, std::int32_t& days,
                        const TBalanceSink& sink) {
  const TSizingRule rule = SizingRule(mode);
  const std::array<TExactLots, 2>& exactLots = plan.ExactLots[SizingIndex(mode)];
  // The ruin test in integers (RuinedByDrawdown) is proven for limits below
  // 1024 % of balances within 2^53.
  bool exact = !plan.PercentRisk && p.MaxDrawdown < 1024 && p.MaxDrawdown > -1024;
  const auto depositTicks = static_cast<std::int64_t>(plan.Deposit);
  std::int64_t ticks = depositTicks;
  if constexpr (kDrawsList<TSource>) outcomes.StartRun();
  const Extended deposit = static_cast<Extended>(plan.Deposit);
  const bool hasTarget = phase.Goal.Set;
  const Extended target = phase.Goal.Gain;
  const std::int64_t targetAt = phase.Goal.GainTicks;
  const bool recordsGoal = kRecord && plan.RecordedGoal.Set;
  const Extended recordedGoal = plan.RecordedGoal.Gain;
  const std::int64_t recordedGoalAt = plan.RecordedGoal.GainTicks;
  double balance = plan.Deposit;
  double peak = balance;
  double highest = balance;
  // The ruin limit and the trailing floor, taken again only when the peak
  // or the highest balance rises.
  const Extended maxDrawdown = static_cast<Extended>(p.MaxDrawdown);
  Extended ruinLimit = maxDrawdown * deposit * kOneHundredth;
  Extended floor = std::min(static_cast<Extended>(highest) - plan.TrailingLoss, plan.FloorCap);
  // The floor in whole ticks, while the phase is played in integers.
  const auto floorOf = [&plan](double high, Extended extendedFloor) {
    return plan.WholeTrail ? std::min(static_cast<std::int64_t>(high) - plan.TrailTicks, plan.FloorCapAt)
                           : CeilTicks(extendedFloor);
  };
  std::int64_t floorAt = exact ? floorOf(highest, floor) : 0;
  std::int32_t stretch = kFirstStretch;
  double dayStart = balance;
  Extended dailyLimit = 0;
  std::int64_t dailyAbove = 0;
  bool miniLots = true;
  std::int32_t day = 0;
  // Trades left in the day, with a fixed number of trades a day.
  std::int32_t dayLeft = 0;
  std::int32_t played = 0;
  TChallengeEnd end = TChallengeEnd::ceNone;
  while (played < p.NumTrades && end == TChallengeEnd::ceNone) {
    const std::int32_t count = std::min(p.NumTrades - played, stretch);
    stretch = std::min(2 * stretch, kStretch);
    const auto trades = outcomes.Ready(count);
    std::int32_t taken = 0;
    try {
      for (std::int32_t t = 0; t < count; ++t) {
        bool newDay = false;
        if constexpr (kDrawsDays<TSource>) {
          newDay = outcomes.StartsDay(t);
        } else {
          newDay = dayLeft == 0;
          if (newDay) dayLeft = plan.TradesPerDay;
          --dayLeft;
        }
        if (newDay) {
          if (phase.MaxDays && day >= *phase.MaxDays) {
            end = TChallengeEnd::ceOutOfTime;
            break;
          }
          if (day > 0 && plan.TrailAt == TTrailPoint::tpDayEnd && balance > highest) {
            highest = balance;
            floor = std::min(static_cast<Extended>(highest) - plan.TrailingLoss, plan.FloorCap);
            if (exact) floorAt = floorOf(highest, floor);
          }
          ++day;
          dayStart = balance;
          if (plan.HasDailyLimit) {
            const double reference = plan.DailyFrom == TDailyReference::drDeposit ? plan.Deposit : dayStart;
            dailyLimit = plan.DailyLossPercent * static_cast<Extended>(reference) * kOneHundredth;
            if (exact && !plan.WholeDailyPercent) dailyAbove = FloorTicks(dailyLimit);
          }
        }

        bool exactStep = false;
        Extended amount = 0;
        if (plan.PercentRisk) {
          taken = t + 1;
          const double base = plan.PercentRisk->Base == TRiskBase::rbBalance ? balance : plan.Deposit;
          amount = PercentAmount(base, *plan.PercentRisk, PercentOutcome(p, trades, t), plan.PercentUnit,
                                 plan.PercentTicks);
        } else {
          if (balance >= plan.Switch) miniLots = false;
          const bool switched = rule.Switches && !miniLots;
          const TLotRule& lotRule = switched ? rule.SwitchedLots : rule.Lots;
          if (exact) {
            const TExactLots& lotsExact = exactLots[switched ? 1 : 0];
            std::int64_t change = 0;
            std::int64_t next = 0;
            exactStep = lotsExact.Usable && ticks < lotsExact.BalanceBound && -ticks < lotsExact.BalanceBound &&
                        ExactAmount(p, trades, t, lotsExact.Lots(ticks), lotRule.AmountFactor, change) &&
                        !__builtin_add_overflow(ticks, change, &next) && next <= kExactTicks && next >= -kExactTicks;
            if (exactStep) {
              ticks = next;
            } else {
              // From here on by the general rules: their limits as they
              // stand now.
              exact = false;
              if (plan.Ruin == TRuinRule::rrPeak) ruinLimit = maxDrawdown * static_cast<Extended>(peak) * kOneHundredth;
              floor = std::min(static_cast<Extended>(highest) - plan.TrailingLoss, plan.FloorCap);
            }
          }
          std::int32_t lots = 1;
          if (exactStep) {
            taken = t + 1;
          } else if (!lotRule.OneLot) {
            const std::int64_t divisor =
                static_cast<std::int64_t>(WrappingMultiply(p.PerLot, lotRule.PerLotFactor)) * plan.Scale;
            lots = Low32(TruncateToInt64(CheckedDivide(static_cast<Extended>(balance), static_cast<Extended>(divisor))));
          }
          if (!exactStep) {
            if (lots > p.MaxLots) lots = p.MaxLots;
            if (lots < 1) lots = 1;
            taken = t + 1;
            amount = TradeAmount(p, trades, t, lots, lotRule.AmountFactor);
          }
        }
        balance = exactStep ? static_cast<double>(ticks) : StoreAsDouble(static_cast<Extended>(balance) + amount);
        if (exactStep) {
          // The integer tests take the peak as it is; the general rules'
          // limit is taken when they take over.
          peak = std::max(peak, balance);
        } else if (balance > peak) {
          peak = balance;
          if (plan.Ruin == TRuinRule::rrPeak) ruinLimit = maxDrawdown * static_cast<Extended>(peak) * kOneHundredth;
        }
        const double reference = RuinReference(plan.Ruin, peak, plan.Deposit);
        const auto now = [balance] { return static_cast<Extended>(balance); };
        if (exactStep) {
          // Every balance of the phase so far is a whole number within 2^53.
          const auto ruinReference = static_cast<std::int64_t>(reference);
          if (RuinedByDrawdown(ruinReference - ticks, p.MaxDrawdown, ruinReference)) {
            end = TChallengeEnd::ceMaxLoss;
          } else if (plan.Trails && ticks < floorAt) {
            end = TChallengeEnd::ceTrailingFloor;
          } else if (plan.HasDailyLimit &&
                     (plan.WholeDailyPercent
                          ? RuinedByDrawdown(static_cast<std::int64_t>(dayStart) - ticks, plan.DailyPercentTicks,
                                             static_cast<std::int64_t>(plan.DailyFrom == TDailyReference::drDeposit
                                                                           ? plan.Deposit
                                                                           : dayStart))
                          : static_cast<std::int64_t>(dayStart) - ticks > dailyAbove)) {
            end = TChallengeEnd::ceDailyLoss;
          } else if (hasTarget && day >= plan.MinDays && ticks - depositTicks >= targetAt) {
            end = TChallengeEnd::cePassed;
          }
        } else if (static_cast<Extended>(reference) - now() > ruinLimit) {
          end = TChallengeEnd::ceMaxLoss;
        } else if (plan.Trails && now() < floor) {
          end = TChallengeEnd::ceTrailingFloor;
        } else if (plan.HasDailyLimit && static_cast<Extended>(dayStart) - now() > dailyLimit) {
          end = TChallengeEnd::ceDailyLoss;
        } else if (hasTarget && day >= plan.MinDays && now() - deposit >= target) {
          end = TChallengeEnd::cePassed;
        }
        if (plan.TrailAt == TTrailPoint::tpEveryTrade) {
          if (exact && plan.WholeTrail) {
            highest = std::max(highest, balance);
            floorAt = std::min(static_cast<std::int64_t>(highest) - plan.TrailTicks, plan.FloorCapAt);
          } else if (balance > highest) {
            highest = balance;
            floor = std::min(static_cast<Extended>(highest) - plan.TrailingLoss, plan.FloorCap);
            if (exact) floorAt = floorOf(highest, floor);
          }
        }

        if constexpr (kRecord) {
          if (sink.Stretch != nullptr) sink.Stretch[t] = balance;
          if (peak > 0.0) run.MaxDrawdown = std::max(run.MaxDrawdown, (peak - balance) / peak);
          if constexpr (kDrawsList<TSource>) {
            run.LosingStreak = trades[t] < 0 ? run.LosingStreak + 1 : 0;
            run.LongestLosingStreak = std::max(run.LongestLosingStreak, run.LosingStreak);
          }
          const bool atGoal = exactStep ? ticks - depositTicks >= recordedGoalAt : now() - deposit >= recordedGoal;
          if (recordsGoal && run.GoalTrade == 0 && end != TChallengeEnd::ceMaxLoss && atGoal) {
            run.GoalTrade = run.Trades + played + t + 1;
          }
        }
        if (end != TChallengeEnd::ceNone) break;
      }
    } catch (...) {
      outcomes.Take(taken);
      throw;
    }
    outcomes.Take(taken);
    if (kRecord && sink.Stretch != nullptr && taken > 0) {
      for (std::int32_t t = 0; t < taken; ++t) sink.Stretch[t] = plan.InCurrency(sink.Stretch[t]);
      sink.Observer->TradeBalances(sink.Run, run.Trades + played,
                                   std::span<const double>(sink.Stretch, static_cast<std::size_t>(taken)));
    }
    played += taken;
  }
  run.Balance = balance;
  run.Trades += played;
  days = day;
  return end == TChallengeEnd::ceNone ? TChallengeEnd::ceOutOfTime : end;
}

// One run: its phases in turn until one fails or runs out of time, or the
// last one passes.
template <bool kRecord, typename TSource>
TChallengeRun PlayRun(const TSimulationParams& p, const TChallengePlan& plan, TSizingMode mode, TSource& outcomes,
                      const TBalanceSink& sink) {
  TChallengeRun run;
  run.Balance = plan.Deposit;
  for (std::size_t k = 0; k < plan.Phases.size(); ++k) {
    std::int32_t days = 0;
    const TChallengeEnd end = PlayPhase<kRecord>(p, plan, plan.Phases[k], mode, run, outcomes, days, sink);
    if (end == TChallengeEnd::cePassed) {
      ++run.PhasesPassed;
      run.DaysBefore += days;
      if (k + 1 < plan.Phases.size()) continue;
      run.PassDay = run.DaysBefore;
      run.PassTrade = run.Trades;
    }
    run.End = end;
    run.Ruined = end == TChallengeEnd::ceMaxLoss || end == TChallengeEnd::ceTrailingFloor ||
                 end == TChallengeEnd::ceDailyLoss;
    break;
  }
  // A run without challenge rules ends by the ruin rule or after its trades.
  if (!plan.Challenge) run.End = TChallengeEnd::ceNone;
  return run;
}

template <bool kRecord, typename TSource>
TSimulationResult SimulateRuns(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                               TSource& outcomes, TRunObserver* observer) {
  const TChallengePlan plan(params, rules);
  TSimulationResult result;
  double balanceTicks = 0.0;
  std::vector<double> stretch(kRecord ? kStretch : 0);
  for (std::int32_t index = 0; index < params.NumRuns && !host.StopRequested(); ++index) {
    const TSizingMode mode = host.SizingMode();
    TBalanceSink sink;
    if constexpr (kRecord) {
      if (observer->WantsTradeBalances(index)) sink = {observer, index, stretch.data()};
    }
    const TChallengeRun run = PlayRun<kRecord>(params, plan, mode, outcomes, sink);
    if (run.Ruined) ++result.RuinedRuns;
    balanceTicks = StoreAsDouble(static_cast<Extended>(balanceTicks) + static_cast<Extended>(run.Balance));
    ++result.RunsCompleted;
    if constexpr (kRecord) {
      observer->RunEnded(index, {.EndingBalance = plan.InCurrency(run.Balance),
                                 .MaxDrawdown = run.MaxDrawdown,
                                 .Trades = run.Trades,
                                 .Ruined = run.Ruined,
                                 .GoalTrade = run.GoalTrade,
                                 .LongestLosingStreak = run.LongestLosingStreak,
                                 .ChallengeEnd = run.End,
                                 .PhasesPassed = run.PhasesPassed,
                                 .PassDay = run.PassDay,
                                 .PassTrade = run.PassTrade});
    }
    host.RunFinished(index);
  }
  result.BalanceSum = plan.InCurrency(balanceTicks);
  return result;
}

template <typename TSource>
TSimulationResult Simulate(const TSimulationParams& params, const TRunRules& rules, TSimulationHost& host,
                           TSource& outcomes, TRunObserver* observer) {
  if (observer != nullptr) return SimulateRuns<true>(params, rules, host, outcomes, observer);
  return SimulateRuns<false>(params, rules, host, outcomes, observer);
}

}  // namespace

void RequirePlayableChallenge(const TChallengeRules& challenge) {
  if (challenge.Phases.empty()) throw std::invalid_argument("a challenge has one phase or more");
  if (challenge.TradesPerDay < 1) throw std::invalid_argument("a challenge day takes 1 trade or more");
  if (challenge.DailyLossPercent && !std::isfinite(*challenge.DailyLossPercent)) {
    throw std::invalid_argument("the daily loss limit is a finite percent");
  }
  if (challenge.TrailingLoss && !(*challenge.TrailingLoss >= 0.0 && std::isfinite(*challenge.TrailingLoss))) {
    throw std::invalid_argument("the trailing loss is a finite amount of 0 or more");
  }
  if (!std::isfinite(challenge.LockAt)) throw std::invalid_argument("the lock is a finite amount");
}

TSimulationResult SimulateChallengeTrades(const TSimulationParams& params, const TRunRules& rules,
                                          TSimulationHost& host, TTradeOutcomes& outcomes, TRunObserver* observer) {
  return Simulate(params, rules, host, outcomes, observer);
}

TSimulationResult SimulateChallengeTrades(const TSimulationParams& params, const TRunRules& rules,
                                          TSimulationHost& host, TTradeListOutcomes& outcomes,
                                          TRunObserver* observer) {
  return Simulate(params, rules, host, outcomes, observer);
}

TSimulationResult SimulateChallengeTrades(const TSimulationParams& params, const TRunRules& rules,
                                          TSimulationHost& host, TTradeDayOutcomes& outcomes, TRunObserver* observer) {
  return Simulate(params, rules, host, outcomes, observer);
}

}  // namespace quorvan
