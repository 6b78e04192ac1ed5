// Runs played side by side in AVX2 lanes against the same runs played one
// after the other by the integer trades: every run that counts must end
// where the integer trades end it, and the group must count exactly the runs
// up to and including the first one ruined.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "simulation/IntegerTrades.h"
#include "simulation/RunLanes.h"

namespace quorvan {
namespace {

// Outcomes of `count` trades, each winning with probability about `wins` %.
std::vector<std::uint64_t> RandomOutcomes(std::int32_t count, int wins, std::uint64_t seed) {
  std::mt19937_64 bits(seed);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(count / 64 + 2), 0);
  for (std::int32_t t = 0; t < count; ++t) {
    if (static_cast<int>(bits() % 100) < wins) words[static_cast<std::size_t>(t / 64)] |= std::uint64_t{1} << (t % 64);
  }
  return words;
}

// Run k of a group played alone by the integer trades.
struct TAlone {
  TRunState Run;
  std::int32_t Trades = 0;
};

TAlone PlayAlone(const TIntegerTrades& integerTrades, TSizingMode mode, const TSimulationParams& p,
                 const std::vector<std::uint64_t>& words, std::int32_t first) {
  TAlone alone;
  alone.Run = {static_cast<double>(p.Deposit), static_cast<double>(p.Deposit)};
  std::vector<std::uint64_t> rest(words.size());
  while (alone.Trades < p.NumTrades && !alone.Run.Ruined) {
    TOutcomeBits(words.data()).CopyTo(first + alone.Trades, p.NumTrades - alone.Trades, rest.data());
    const std::int32_t played =
        integerTrades.Play(mode, alone.Run, TOutcomeBits(rest.data()), p.NumTrades - alone.Trades);
    if (played == 0) break;
    alone.Trades += played;
  }
  return alone;
}

TEST(RunLanes, EveryRunThatCountsEndsWhereTheIntegerTradesEndIt) {
  if (!MachineHasAvx2()) GTEST_SKIP() << "this machine has no AVX2 with FMA";
  struct Case {
    TSizingMode mode;
    std::int32_t deposit, profit, loss, drawdown, perLot, sw, maxLots, trades;
    int wins;
  };
  const TSizingMode simple = TSizingMode::smSimple;
  const TSizingMode automatic = TSizingMode::smAutomatic;
  const Case cases[] = {
      {simple, 3000, 55, 25, 30, 1000, 10000, 100, 350, 50},    // the defaults
      {automatic, 3000, 55, 25, 30, 1000, 10000, 100, 350, 50},
      {simple, 3000, 55, 25, 30, 1000, 10000, 100, 350, 40},    // ruined now and then
      {automatic, 3000, 55, 25, 12, 1000, 10000, 100, 350, 45},
      {automatic, 9000, 55, 25, 30, 1000, 10000, 100, 37, 60},  // the switch within the first block
      {automatic, 3000, 550, 250, 60, 100, 5000, 1000, 512, 50},
      {simple, -3000, 55, 25, 30, 1000, 10000, 100, 100, 50},   // a peak below zero
      {simple, 3000, 55, 25, 150, 1000, 10000, 100, 300, 30},   // ruin far below zero
      {simple, 3000, 55, 25, -5, 1000, 10000, 100, 300, 50},    // ruined at once
      {automatic, 3000, -55, -25, 30, 1000, 10000, 100, 300, 50},  // losses raise the balance
      {simple, 2000000000, 1000, 1000, 60, 1000000, 0, 1000, 512, 50},  // large balances and amounts
      {automatic, 1000, 10, 10, 30, 100, 1320, 1, 350, 100},    // one lot at most, the switch at trade 32
      {automatic, 10000, 55, 25, 30, 1000, 10000, 100, 64, 50},  // the first trade starts at the switch
      {automatic, 9505, 55, 25, 30, 1000, 10000, 100, 64, 50},   // a first win lands on the switch exactly
      {automatic, 9950, 55, 25, 30, 1000, 10000, 100, 35, 20},   // the switch in the last trades of a run
      {automatic, 7000, 55, 25, 30, 1000, 10000, 100, 40, 70},   // the switch late in a block's rising trades
      {automatic, 3000, 55, 25, 30, 1000, 10000, 10, 350, 55},   // the first lots' bound at the switch
      {automatic, 3000, 25, 55, 30, 1000, 10000, 100, 350, 70},  // wins smaller than losses
      // Where a run not ruined always holds a lot, the lot count is not raised
      // to one: exactly at that edge (0.7 × 1000 = 700), just past it (the
      // balance may fall to 690, below one lot of 700, without a ruin), and
      // for the switched lots from the switch balance on (0.7 × 5000 >= 1000).
      {simple, 1000, 55, 25, 30, 700, 10000, 100, 350, 45},
      {simple, 1000, 55, 25, 31, 700, 10000, 100, 350, 45},
      {automatic, 1000, 55, 25, 31, 700, 10000, 100, 350, 45},
      {automatic, 3000, 55, 25, 30, 100, 5000, 100, 350, 50},
      {automatic, 3000, 55, 25, 70, 1000, 3500, 100, 350, 50},  // switched lots may fall below one lot
  };
  for (const Case& c : cases) {
    TSimulationParams p;
    p = {c.deposit, c.profit, 50, c.drawdown, c.loss, c.trades, 16, c.perLot, c.sw, c.maxLots};
    const TIntegerTrades integerTrades(p);
    const TRunLanes lanes(integerTrades, p, TInstructionSet::kAvx2);
    ASSERT_TRUE(lanes.CanPlay(c.mode)) << "deposit " << c.deposit;
    for (const int runs : {4, 8, 12, 16}) {
      for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const std::vector<std::uint64_t> words = RandomOutcomes(runs * c.trades, c.wins, seed * 977 + static_cast<std::uint32_t>(c.deposit));
        TRunGroup group;
        lanes.Play(c.mode, TOutcomeBits(words.data()), runs, group);
        int expectedCount = runs;
        for (int k = 0; k < runs; ++k) {
          const TAlone alone = PlayAlone(integerTrades, c.mode, p, words, k * c.trades);
          if (k < group.Count) {
            const auto lane = static_cast<std::size_t>(k);
            SCOPED_TRACE(::testing::Message() << "deposit " << c.deposit << " runs " << runs << " seed " << seed
                                              << " run " << k);
            EXPECT_EQ(group.Runs[lane].Balance, alone.Run.Balance);
            EXPECT_EQ(group.Runs[lane].Peak, alone.Run.Peak);
            EXPECT_EQ(group.Runs[lane].Ruined, alone.Run.Ruined);
            EXPECT_EQ(group.Runs[lane].Trades, alone.Trades);
          }
          if (alone.Run.Ruined && expectedCount == runs) expectedCount = k + 1;
        }
        ASSERT_EQ(group.Count, expectedCount) << "deposit " << c.deposit << " runs " << runs << " seed " << seed;
      }
    }
  }
}

// A ruin by the smallest drop past the limit, at the block's first peak:
// 30% of 3009 is 902.7, so 21 losses of 43 (a drop of 903) ruin the run,
// and the wins after them take the balance back up before the block ends.
TEST(RunLanes, SeeARuinJustPastTheLimit) {
  if (!MachineHasAvx2()) GTEST_SKIP() << "this machine has no AVX2 with FMA";
  const TSimulationParams p{.Deposit = 3009,
                            .AvgProfit = 43,
                            .PercWins = 50,
                            .MaxDrawdown = 30,
                            .AvgLoss = 43,
                            .NumTrades = 32,
                            .NumRuns = 16,
                            .PerLot = 10000,
                            .Switch = 10000,
                            .MaxLots = 100};
  const TIntegerTrades integerTrades(p);
  const TRunLanes lanes(integerTrades, p, TInstructionSet::kAvx2);
  ASSERT_TRUE(lanes.CanPlay(TSizingMode::smSimple));
  // Every run: 21 losses, then 11 wins.
  std::vector<std::uint64_t> words(4, 0);
  for (std::int32_t t = 0; t < 4 * 32; ++t) {
    if (t % 32 >= 21) words[static_cast<std::size_t>(t / 64)] |= std::uint64_t{1} << (t % 64);
  }
  TRunGroup group;
  lanes.Play(TSizingMode::smSimple, TOutcomeBits(words.data()), 4, group);
  const TAlone alone = PlayAlone(integerTrades, TSizingMode::smSimple, p, words, 0);
  ASSERT_TRUE(alone.Run.Ruined);
  ASSERT_EQ(alone.Trades, 21);
  ASSERT_EQ(group.Count, 1) << "the runs after a ruined one start elsewhere";
  EXPECT_TRUE(group.Runs[0].Ruined);
  EXPECT_EQ(group.Runs[0].Trades, 21);
  EXPECT_EQ(group.Runs[0].Balance, 2106.0);
}

TEST(RunLanes, TakeOnlyModesTheyCanPlayExactly) {
  TSimulationParams p;
  const auto canPlay = [](const TSimulationParams& params, TSizingMode mode) {
    const TIntegerTrades integerTrades(params);
    return TRunLanes(integerTrades, params, TInstructionSet::kAvx2).CanPlay(mode);
  };
  if (MachineHasAvx2()) {
    EXPECT_TRUE(canPlay(p, TSizingMode::smSimple));
    EXPECT_TRUE(canPlay(p, TSizingMode::smAutomatic));
  }
  EXPECT_FALSE(canPlay(p, TSizingMode::smNone)) << "one lot per trade is played in turn";
  if (MachineHasAvx2()) {
    p.NumTrades = 35000;
    EXPECT_TRUE(canPlay(p, TSizingMode::smAutomatic)) << "long runs read their outcomes a segment at a time";
    p.NumTrades = 1 << 30;
    EXPECT_FALSE(canPlay(p, TSizingMode::smSimple)) << "balances may leave the proven range";
  }
  p = TSimulationParams();
  p.PerLot = -1000;
  EXPECT_FALSE(canPlay(p, TSizingMode::smSimple)) << "a negative divisor";
  p.PerLot = 0;
  EXPECT_FALSE(canPlay(p, TSizingMode::smAutomatic)) << "a zero divisor faults";
  // Without AVX2 the lanes play nothing; with AVX-512 they play their AVX2 loop.
  const TIntegerTrades integerTrades(TSimulationParams{});
  EXPECT_FALSE(TRunLanes(integerTrades, TSimulationParams{}, TInstructionSet::kSse2).CanPlay(TSizingMode::smSimple));
  if (MachineHasAvx512()) {
    EXPECT_TRUE(
        TRunLanes(integerTrades, TSimulationParams{}, TInstructionSet::kAvx512).CanPlay(TSizingMode::smSimple));
  }
  // With the runs' records kept, runs of one lot go side by side too, and
  // only from a deposit above zero, so that every peak is and its share of
  // a drop is a number.
  if (MachineHasAvx2()) {
    const auto canKeepRecords = [](const TSimulationParams& params, TSizingMode mode) {
      const TIntegerTrades trades(params);
      return TRunLanes(trades, params, TInstructionSet::kAvx2).CanPlay(mode, TDrawdownTracking::kOn);
    };
    p = TSimulationParams();
    EXPECT_TRUE(canKeepRecords(p, TSizingMode::smNone));
    EXPECT_TRUE(canKeepRecords(p, TSizingMode::smAutomatic));
    p.Deposit = 0;
    EXPECT_FALSE(canKeepRecords(p, TSizingMode::smSimple)) << "a peak of zero";
    EXPECT_FALSE(canKeepRecords(p, TSizingMode::smNone)) << "a peak of zero";
  }
}

}  // namespace
}  // namespace quorvan
