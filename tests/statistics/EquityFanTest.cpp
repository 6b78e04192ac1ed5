/*
 * Checks the bands and paths that TEquityFanRecorder builds from simulated runs. The main test
 * plays the same simulation twice, once into the recorder and once into an observer that keeps
 * every balance, then compares the bands with percentiles taken from sorted copies. Another test
 * feeds the recorder by hand, with balances given by a formula, to place the end of each run
 * exactly. The rest cover paths, runs without trades, and which trade numbers are kept as runs get
 * longer. In each case the recorder is built from the parameters first, then fed run by run, and
 * only then asked for results.
 */
#include "statistics/EquityFan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "simulation/RuinSimulator.h"
#include "statistics/Percentile.h"

namespace quorvan {
namespace {

// Host with one fixed sizing mode that can ask for a stop after a given number of runs.
class TOneMode final : public TSimulationHost {
public:
  // A negative stopAfter means no stop; 0 would ask for one before the first run.
  explicit TOneMode(TSizingMode mode, std::int32_t stopAfter = -1) : mode_(mode), stopAfter_(stopAfter) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return stopAfter_ >= 0 && finished_ >= stopAfter_; }
  // Indexes start at 0, so index + 1 is the number of runs finished, provided they are reported in
  // order.
  void RunFinished(std::int32_t index) override { finished_ = index + 1; }

private:
  TSizingMode mode_;
  std::int32_t stopAfter_;
  std::int32_t finished_ = 0;
};

// Every balance of every run, by the plainest bookkeeping: a ruined run
// repeats its balance at ruin to the end.
class TAllBalances final : public TRunObserver {
public:
  explicit TAllBalances(std::int32_t trades) : trades_(trades) {}
  // Needs the run's balances to have arrived before it. A run ruined at trade 37 of 350 has 37
  // balances, and resize adds 313 copies of the ending balance; a run that played every trade is
  // left as it is.
  void RunEnded(std::int32_t, const TRunRecord& record) override {
    current_.resize(static_cast<std::size_t>(trades_), record.EndingBalance);
    runs_.push_back(current_);
    current_.clear();
  }
  // Asks for the balances of every run, including those that the fan has no room for.
  bool WantsTradeBalances(std::int32_t) override { return true; }
  void TradeBalances(std::int32_t, std::int32_t, std::span<const double> balances) override {
    // Appends blocks as they come and ignores their position, so they must arrive in trade order
    // and one run at a time. The balance after trade t ends up at index t - 1.
    current_.insert(current_.end(), balances.begin(), balances.end());
  }
  std::vector<std::vector<double>> runs_;

private:
  std::int32_t trades_;
  std::vector<double> current_;
};

// Takes the values by copy, so the caller's order survives. For 120 values the 5th percentile has
// rank 6, index 5; an empty vector makes NearestRank throw.
double SortedRank(std::vector<double> values, int percent) {
  std::sort(values.begin(), values.end());
  return values[NearestRank(percent, values.size()) - 1];
}

// Budget is the number of balances that the fan may hold and MaxRuns a separate cap on its runs;
// the tighter one applies.
struct TFanCase {
  TSizingMode Mode;
  std::int32_t Trades;
  std::int32_t Runs;
  std::int64_t Budget;
  std::int32_t MaxRuns;
  std::int32_t StopAfter;
  const char* Why;
};

TEST(EquityFan, BandsAreThePercentilesOfTheKeptRunsAtEachTradeNumber) {
  const TFanCase cases[] = {
      {TSizingMode::smNone, 350, 300, TEquityFanRecorder::kBalanceBudget, TEquityFanRecorder::kMaxRuns, -1,
       "every run fits"},
      {TSizingMode::smSimple, 300, 500, 300 * 120, 400, -1, "the first 120 runs fit the budget"},
      {TSizingMode::smNone, 300, 500, TEquityFanRecorder::kBalanceBudget, 170, -1, "no more than the first 170"},
      {TSizingMode::smAutomatic, 200, 300, TEquityFanRecorder::kBalanceBudget, TEquityFanRecorder::kMaxRuns, 150,
       "stopped: the runs carried out"},
      {TSizingMode::smSimple, 25000, 100, TEquityFanRecorder::kBalanceBudget, TEquityFanRecorder::kMaxRuns, -1,
       "every third trade number kept"},
      {TSizingMode::smNone, 120, 6000, TEquityFanRecorder::kBalanceBudget, TEquityFanRecorder::kMaxRuns, -1,
       "many runs tied on the one-lot lattice, selected by their bits"},
      {TSizingMode::smAutomatic, 150, 1000, TEquityFanRecorder::kBalanceBudget, TEquityFanRecorder::kMaxRuns, -1,
       "balances that seldom repeat, many runs ruined early"},
      {TSizingMode::smNone, 50, 1, TEquityFanRecorder::kBalanceBudget, TEquityFanRecorder::kMaxRuns, -1, "one run"},
  };
  for (const TFanCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TSimulationParams params;
    params.NumTrades = c.Trades;
    params.NumRuns = c.Runs;
    params.MaxDrawdown = 15;
    params.PerLot = 500;
    const TFixedSeedClock clock(11);
    TTradeRandom random;
    TOneMode host(c.Mode, c.StopAfter);
    TEquityFanRecorder fan(params, c.Budget, c.MaxRuns);
    TRuinSimulator(clock).Run(params, host, random, fan);
    // A new host is needed because the first one still holds its count of finished runs: with a
    // stop after 150 it would ask to stop at once. Both simulations must play the same trades, or
    // the balances could not be compared.
    TOneMode again(c.Mode, c.StopAfter);
    TAllBalances all(c.Trades);
    TRuinSimulator(clock).Run(params, again, random, all);

    // Trade 0 is not charged to the budget, hence the - 1. With 300 trades and a budget of 36000
    // that leaves 36000 / 300 = 120 runs, fewer than the 500 played and the cap of 400.
    const std::int32_t expectedRuns = static_cast<std::int32_t>(std::min<std::int64_t>(
        {c.Budget / static_cast<std::int64_t>(fan.TradeNumbers().size() - 1), c.Runs, c.MaxRuns}));
    EXPECT_EQ(fan.FanRuns(), expectedRuns);
    // A stop does not change FanRuns, which is planned from the parameters, only how many of those
    // runs were completed.
    EXPECT_EQ(fan.FanRunsCompleted(),
              std::min<std::int32_t>(expectedRuns, static_cast<std::int32_t>(all.runs_.size())));
    EXPECT_EQ(fan.Records().size(), all.runs_.size());
    EXPECT_EQ(fan.TradeNumbers().back(), c.Trades);
    // Only the case of 25000 trades is past the bound: 25000 / 10000 rounded up is 3.
    EXPECT_EQ(fan.Stride(), c.Trades > TEquityFanRecorder::kMaxTradeNumbers ? 3 : 1);

    const std::vector<TEquityBand> bands = fan.Bands();
    ASSERT_EQ(bands.size(), fan.TradeNumbers().size());
    EXPECT_EQ(bands[0], (TEquityBand{.Trade = 0, .P5 = 3000, .P25 = 3000, .P50 = 3000, .P75 = 3000, .P95 = 3000}));
    // Takes bands 1, 8, 15 and so on, since each one costs five sorts of up to 6000 balances.
    for (std::size_t i = 1; i < bands.size(); i += 7) {
      const std::int32_t trade = fan.TradeNumbers()[i];
      std::vector<double> atTrade;
      for (std::int32_t run = 0; run < fan.FanRunsCompleted(); ++run) {
        // Only runs within the fan count, though the observer holds more. A ruined run still
        // contributes its repeated ending balance here.
        atTrade.push_back(all.runs_[static_cast<std::size_t>(run)][static_cast<std::size_t>(trade - 1)]);
      }
      const TEquityBand expected{.Trade = trade,
                                 .P5 = SortedRank(atTrade, 5),
                                 .P25 = SortedRank(atTrade, 25),
                                 .P50 = SortedRank(atTrade, 50),
                                 .P75 = SortedRank(atTrade, 75),
                                 .P95 = SortedRank(atTrade, 95)};
      ASSERT_EQ(bands[i], expected) << "trade " << trade;
    }
  }
}

TEST(EquityFan, PathsStartAtTheDepositAndEndAtTheRunsLastTrade) {
  TSimulationParams params;
  params.NumTrades = 400;
  params.NumRuns = 100;
  params.MaxDrawdown = 10;  // ruins most runs early
  const TFixedSeedClock clock(3);
  TTradeRandom random;
  TOneMode host(TSizingMode::smSimple);
  TEquityFanRecorder fan(params);
  TRuinSimulator(clock).Run(params, host, random, fan);
  const std::vector<TEquityPath> paths = fan.Paths(20);
  ASSERT_EQ(paths.size(), 20U);
  // Guards the test itself: without a ruined run among the 20, the checks on where a ruined path
  // ends would prove nothing.
  bool sawRuin = false;
  for (std::size_t run = 0; run < paths.size(); ++run) {
    const TRunRecord& record = fan.Records()[run];
    const TEquityPath& path = paths[run];
    sawRuin = sawRuin || record.Ruined;
    EXPECT_EQ(path.Ruined, record.Ruined);
    EXPECT_EQ(path.Points.front(), (TEquityPoint{.Trade = 0, .Balance = 3000}));
    EXPECT_EQ(path.Points.back(), (TEquityPoint{.Trade = record.Trades, .Balance = record.EndingBalance}));
    // At 400 trades each trade is kept, plus trade 0. A path stops at ruin instead of repeating
    // the balance as the bands do: ruin at trade 37 gives 38 points.
    EXPECT_EQ(path.Points.size(), static_cast<std::size_t>(record.Trades) + 1);
  }
  EXPECT_TRUE(sawRuin);
  // Asking for more paths than there are runs gives one for each run.
  EXPECT_EQ(fan.Paths(1000).size(), 100U);
}

// One set of run lengths and the bands expected near its start; an empty FirstBandTrades means
// that no band is added to the regular trade numbers.
struct TEarlyEndCase {
  std::int32_t Trades;
  // The trades each run made: the run length for one not ruined.
  std::vector<std::int32_t> RunTrades;
  std::int32_t MaxRuns;
  // The trade numbers of the bands up to the first at or past 300.
  std::vector<std::int32_t> FirstBandTrades;
  const char* Why;
};

// Runs fed straight to the recorder, each losing at its own pace until it
// ends, so that the balance at every trade is known without the engine.
TEST(EquityFan, BandsHoldTheLastTradeTheRunsMadeWhenItFallsBetweenTradeNumbers) {
  // An extra band appears at the longest run within the fan when that trade is not already kept.
  // With stride 100 and a longest run of 250, it goes between 200 and 300; a longest run of 200
  // adds nothing.
  const TEarlyEndCase cases[] = {
      {1'000'000, {37, 37, 37, 37}, TEquityFanRecorder::kMaxRuns, {0, 37, 100}, "all ruined at one trade, stride 100"},
      {1'000'000,
       {37, 150, 250, 90, 12},
       TEquityFanRecorder::kMaxRuns,
       {0, 100, 200, 250, 300},
       "ruined at several trades, the last between 200 and 300"},
      {1'000'000,
       {37, 200, 150},
       TEquityFanRecorder::kMaxRuns,
       {0, 100, 200, 300},
       "the last ruin on a trade number needs no band of its own"},
      {1'000'000,
       {37, 1'000'000, 150},
       TEquityFanRecorder::kMaxRuns,
       {0, 100, 200, 300},
       "a run that played every trade"},
      {1'000'000, {37, 37, 290}, 2, {0, 37, 100}, "a later run outside the fan does not move the fan's end"},
      {500, {37, 37, 37}, TEquityFanRecorder::kMaxRuns, {}, "stride 1: every trade is a trade number already"},
  };
  // Each run loses half a unit per trade times its number from 1, so the second run stands at 2850
  // after 150 trades. These multiples of 0.5 are exact in a double, so bands can be compared for
  // equality.
  const auto balanceAt = [](std::size_t run, std::int64_t trade) {
    return 3000.0 - 0.5 * static_cast<double>(run + 1) * static_cast<double>(trade);
  };
  for (const TEarlyEndCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TSimulationParams params;
    params.NumTrades = c.Trades;
    params.NumRuns = static_cast<std::int32_t>(c.RunTrades.size());
    TEquityFanRecorder fan(params, TEquityFanRecorder::kBalanceBudget, c.MaxRuns);
    for (std::size_t run = 0; run < c.RunTrades.size(); ++run) {
      const auto index = static_cast<std::int32_t>(run);
      const std::int32_t trades = c.RunTrades[run];
      // Follows the order of calls the recorder expects: ask, hand over the balances, then end the
      // run. A run it declines, such as the third when MaxRuns is 2, is only ended.
      if (fan.WantsTradeBalances(index)) {
        std::vector<double> balances;
        for (std::int32_t trade = 1; trade <= trades; ++trade) balances.push_back(balanceAt(run, trade));
        fan.TradeBalances(index, 0, balances);
      }
      fan.RunEnded(
          index,
          {.EndingBalance = balanceAt(run, trades), .MaxDrawdown = 0.1, .Trades = trades, .Ruined = trades < c.Trades});
    }

    const std::vector<TEquityBand> bands = fan.Bands();
    std::vector<std::int32_t> bandTrades;
    for (const TEquityBand& band : bands) bandTrades.push_back(band.Trade);
    if (c.FirstBandTrades.empty()) {
      EXPECT_TRUE(std::ranges::equal(bandTrades, fan.TradeNumbers()));
      continue;
    }
    // Keeps the iterator range in the next check within the vector.
    ASSERT_GE(bandTrades.size(), c.FirstBandTrades.size());
    EXPECT_EQ(std::vector<std::int32_t>(bandTrades.begin(), bandTrades.begin() + std::ssize(c.FirstBandTrades)),
              c.FirstBandTrades);
    // Past those, the trade numbers as they are.
    std::vector<std::int32_t> expectedTrades;
    // Both inputs are in rising order, as set_union requires, and a number found in both comes out
    // once. So 250 is inserted among the multiples of 100 while 0, 100, 200 and 300 are not
    // doubled.
    std::ranges::set_union(fan.TradeNumbers(), c.FirstBandTrades, std::back_inserter(expectedTrades));
    EXPECT_EQ(bandTrades, expectedTrades);
    EXPECT_EQ(bandTrades.back(), c.Trades);
    // Each band is the percentiles of the fan's runs at that trade, a run
    // that ended counting at its ending balance.
    for (std::size_t i = 1; i < c.FirstBandTrades.size(); ++i) {
      std::vector<double> atTrade;
      for (std::size_t run = 0; run < static_cast<std::size_t>(fan.FanRunsCompleted()); ++run) {
        // In the second case at trade 200 the runs stand at 2981.5, 2850, 2700, 2820 and 2970.
        // Only the third is still playing; five values have ranks 1 to 5, so P5 is 2700 and P50 is
        // 2850.
        atTrade.push_back(balanceAt(run, std::min(bands[i].Trade, c.RunTrades[run])));
      }
      const TEquityBand expected{.Trade = bands[i].Trade,
                                 .P5 = SortedRank(atTrade, 5),
                                 .P25 = SortedRank(atTrade, 25),
                                 .P50 = SortedRank(atTrade, 50),
                                 .P75 = SortedRank(atTrade, 75),
                                 .P95 = SortedRank(atTrade, 95)};
      EXPECT_EQ(bands[i], expected) << "trade " << bands[i].Trade;
    }
  }
}

TEST(EquityFan, NoTradesGiveTheDepositAlone) {
  TSimulationParams params;
  params.NumTrades = 0;
  params.NumRuns = 100;
  const TFixedSeedClock clock(3);
  TTradeRandom random;
  TOneMode host(TSizingMode::smNone);
  TEquityFanRecorder fan(params);
  TRuinSimulator(clock).Run(params, host, random, fan);
  // The runs are recorded although they have no trades, so a band exists, at trade 0 only.
  EXPECT_EQ(fan.Bands(),
            (std::vector<TEquityBand>{{.Trade = 0, .P5 = 3000, .P25 = 3000, .P50 = 3000, .P75 = 3000, .P95 = 3000}}));
  EXPECT_EQ(fan.Paths(1)[0].Points, (std::vector<TEquityPoint>{{.Trade = 0, .Balance = 3000}}));
  // A recorder that has seen no run has nothing to take percentiles of and throws.
  EXPECT_THROW((void)TEquityFanRecorder(params).Bands(), std::invalid_argument);
}

// Every trade number is kept up to kMaxTradeNumbers trades per run; beyond,
// every second, third, ... and the run length, so that no more are kept.
TEST(EquityFan, KeepsEveryTradeNumberUpToTenThousandTradesPerRun) {
  // The stride is the trades divided by 10000, rounded up. 10001 trades give stride 2: the 5001
  // even numbers from 0 to 10000, then 10001 itself, 5002 in all. At 20001 the run length is a
  // multiple of 3 and is not added twice.
  const struct {
    std::int32_t Trades;
    std::int32_t Stride;
    std::size_t Numbers;  // with trade 0 and the run length
    std::int32_t BeforeLast;
    const char* Why;
  } cases[] = {
      {1, 1, 2, 0, "one trade"},
      {9999, 1, 10000, 9998, "short of the bound"},
      {10000, 1, 10001, 9999, "at the bound: every trade still"},
      {10001, 2, 5002, 10000, "one past: every second, and the last"},
      {20000, 2, 10001, 19998, "twice the bound: every second still"},
      {20001, 3, 6668, 19998, "one past twice the bound: every third"},
      {2147483647, 214749, 10001, 2147275251, "the longest run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TSimulationParams params;
    params.NumTrades = c.Trades;
    params.NumRuns = 1;
    // No run is played: the trade numbers are settled on construction. For the longest run the
    // multiple after 2147275251 would be 2147490000, which is beyond the range of a 32-bit
    // integer.
    const TEquityFanRecorder fan(params);
    EXPECT_EQ(fan.Stride(), c.Stride);
    ASSERT_EQ(fan.TradeNumbers().size(), c.Numbers);
    EXPECT_EQ(fan.TradeNumbers().back(), c.Trades);
    // There are at least two numbers in each case, so the index is valid; with one trade it is
    // that of trade 0.
    EXPECT_EQ(fan.TradeNumbers()[c.Numbers - 2], c.BeforeLast);
  }
}

}  // namespace
}  // namespace quorvan
