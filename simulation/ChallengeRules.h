#pragma once
// The rules of a funded-account challenge, beside the ruin rule and the
// goal: trades grouped into days, a daily loss limit, a floor that trails the
// highest balance until it locks, a time limit, and phases played one after
// the other from the deposit. After each trade the rules are tested in this
// order, the first that holds deciding: the ruin rule (the maximum loss),
// the trailing floor, the daily limit, then the phase's goal; the trailing
// floor's highest balance is updated after the tests. A drop exactly at a
// limit is no failure, a balance exactly at the target reaches it, each
// compared in extended precision as the ruin rule is. A run with these rules
// ends at its pass, its failure or its time limit, and the next run takes
// the random stream from there, as after a ruin.
//
// Each phase starts as a run does: at the deposit, which is also its peak
// for the ruin rule, the trailing floor's highest balance and the first
// day's starting balance, in mini lots, with a new block or day drawn from a
// list. Its days count from its own first trade; it ends out of time when
// it has made NumTrades trades or its next trade would fall on the day
// after MaxDays. Amounts in currency are taken in the balances' ticks (for
// a list, currency × 10^Decimals rounded to a double once), as the deposit
// is. RequirePlayableChallenge (ChallengeTrades.h) says which rules can be
// played.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvan {

// What the daily loss limit is a percent of.
enum class TDailyReference { drDayStart, drDeposit };
// When the trailing floor's highest balance is taken.
enum class TTrailPoint { tpEveryTrade, tpDayEnd };

struct TDailyReferenceDescription {
  std::string_view Name;  // --daily-from value
};
[[nodiscard]] constexpr TDailyReferenceDescription DescribeDailyReference(TDailyReference reference) {
  switch (reference) {
    case TDailyReference::drDayStart: return {"day-start"};
    case TDailyReference::drDeposit: return {"deposit"};
  }
  return {};
}

struct TTrailPointDescription {
  std::string_view Name;  // --trail-at value
};
[[nodiscard]] constexpr TTrailPointDescription DescribeTrailPoint(TTrailPoint point) {
  switch (point) {
    case TTrailPoint::tpEveryTrade: return {"trade"};
    case TTrailPoint::tpDayEnd: return {"day-end"};
  }
  return {};
}

struct TChallengePhase {
  // The profit target in percent of the deposit, as --goal's: reached when
  //   balance − deposit >= fl(fl(GoalPercent × deposit) × kOneHundredth).
  std::int32_t GoalPercent = 0;
  // The last day of the phase (0 or less: it makes no trade); unset: the
  // phase may use all its trades.
  std::optional<std::int32_t> MaxDays;

  friend bool operator==(const TChallengePhase&, const TChallengePhase&) = default;
};

struct TChallengeRules {
  // Trade t (from 0) of a phase falls on day ⌊t ÷ TradesPerDay⌋ + 1; 1 or
  // more. With a list drawn by whole days (TRunRules::TradeDayStarts) each
  // drawn day is a day of the phase instead, and this takes no part.
  std::int32_t TradesPerDay = 1;
  // A phase fails when, during a day, the balance falls more than this
  // percent of the day's reference below the balance the day started with:
  //   dayStart − balance > fl(fl(DailyLossPercent × reference) × kOneHundredth),
  // the limit taken once at the day's start.
  std::optional<double> DailyLossPercent;
  TDailyReference DailyFrom = TDailyReference::drDayStart;
  // A floor this far below the highest balance so far, in currency, 0 or
  // more; it stops rising once it reaches deposit + LockAt. A phase fails
  // when, in extended precision,
  //   balance < min(highest − TrailingLoss, deposit + LockAt).
  // The highest balance starts at the deposit and takes the balance after
  // the tests of each trade (tpEveryTrade), or the balance each day ended
  // with, before the next day's first trade (tpDayEnd).
  std::optional<double> TrailingLoss;
  TTrailPoint TrailAt = TTrailPoint::tpEveryTrade;
  double LockAt = 0.0;
  // The goal counts only at a trade of this day of a phase or later (1 or
  // less: any day).
  std::int32_t MinDays = 1;
  // One phase at least; a run passes when it passes every phase, each
  // starting again at the deposit with at most NumTrades trades.
  std::vector<TChallengePhase> Phases;

  friend bool operator==(const TChallengeRules&, const TChallengeRules&) = default;
};

// How a challenge run ended: not a challenge, passed every phase, failed by
// the daily limit, by the ruin rule (the static maximum loss) or by the
// trailing floor, or out of time in a phase.
enum class TChallengeEnd { ceNone, cePassed, ceDailyLoss, ceMaxLoss, ceTrailingFloor, ceOutOfTime };

}  // namespace quorvan
