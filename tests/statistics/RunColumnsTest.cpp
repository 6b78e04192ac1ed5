/*
 * Checks that runs stored as separate columns give the same statistics as whole records. The main
 * test simulates the same runs twice, once into a TRunRecorder and once into a TRunColumnRecorder,
 * then compares the two stores value by value and through ComputeRunStatistics. The other tests
 * feed runs in by hand to pin down when the streak column exists and which run indexes the
 * recorder accepts. Runs must arrive in index order, and TakeColumns comes after the last.
 */
#include "statistics/RunColumns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "simulation/RuinSimulator.h"
#include "statistics/RunColumnRecorder.h"
#include "statistics/RunRecorder.h"
#include "statistics/RunStatistics.h"

namespace quorvan {
namespace {

// Fixes the sizing mode and never asks for a stop, so both simulations of a case carry out the
// full number of runs.
class TModeHost final : public TSimulationHost {
public:
  explicit TModeHost(TSizingMode mode) : mode_(mode) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t /*index*/) override {}

private:
  TSizingMode mode_;
};

// The engine's records gathered into columns as they arrive give the
// statistics of the records kept whole, in every mode, with ruins, goals
// and the streaks of a trade list.
TEST(RunColumnRecorder, GivesTheStatisticsOfTheWholeRecords) {
  const auto list = std::make_shared<const TTradeList>(TTradeList{{40, -25, -10, 0, 55, -30, 15}, 0});
  struct TCase {
    const char* Why;
    TSizingMode Mode;
    std::int32_t PercWins;
    std::int32_t Trades;
    bool Goal;
    bool List;
  };
  const TCase cases[] = {
      {"one lot, rarely ruined: the lanes' records", TSizingMode::smNone, 50, 350, false, false},
      {"one lot, often ruined: runs one at a time", TSizingMode::smNone, 30, 200, false, false},
      {"lots by the balance, with a goal's trades", TSizingMode::smSimple, 50, 300, true, false},
      {"compounding lots, often ruined", TSizingMode::smAutomatic, 35, 250, false, false},
      {"a trade list: streaks that differ", TSizingMode::smNone, 50, 120, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TSimulationParams params;
    params.NumRuns = 3000;
    params.NumTrades = c.Trades;
    params.PercWins = c.PercWins;
    TRunRules rules;
    if (c.Goal) rules.GoalPercent = 40;
    if (c.List) rules.TradeList = list;
    // Both simulations must see the same trades though they share one random; the fixed seed is
    // what lets the second repeat the first.
    const TFixedSeedClock clock(11);
    TTradeRandom random;
    TModeHost host(c.Mode);
    TRunRecorder records(params.NumRuns);
    const TSimulationResult result = TRuinSimulator(clock).Run(params, rules, host, random, records);
    TRunColumnRecorder columnRecorder(params.NumRuns, static_cast<double>(params.Deposit));
    EXPECT_EQ(TRuinSimulator(clock).Run(params, rules, host, random, columnRecorder).BalanceSum, result.BalanceSum);
    const TRunColumns columns = columnRecorder.TakeColumns();

    ASSERT_EQ(columns.Runs(), records.Records().size());
    std::vector<std::int32_t> ruinTrades;
    for (std::size_t i = 0; i < columns.Runs(); ++i) {
      const TRunRecord& record = records.Records()[i];
      ASSERT_EQ(columns.Balances()[i], record.EndingBalance) << i;
      ASSERT_EQ(columns.Drawdowns()[i], record.MaxDrawdown) << i;
      // The ruin column has no entry for a surviving run, so its positions follow the order of the
      // runs but are not run indexes.
      if (record.Ruined) ruinTrades.push_back(record.Trades);
    }
    EXPECT_EQ(std::vector<std::int32_t>(columns.RuinTrades().begin(), columns.RuinTrades().end()), ruinTrades);
    EXPECT_EQ(columns.GoalTrades().empty(), !c.Goal);
    EXPECT_EQ(columns.Streaks().empty(), !c.List);
    // The columns got the deposit when their recorder was built, so only the whole records need
    // params.
    EXPECT_EQ(ComputeRunStatistics(columns, result), ComputeRunStatistics(records.Records(), params, result));
  }
}

// Streaks are kept only from the first run that differs from the first
// one, and then for every run before it too.
TEST(RunColumns, KeepsStreaksOnceTwoRunsDiffer) {
  struct TCase {
    const char* Why;
    std::vector<std::int32_t> Streaks;
    bool Kept;
  };
  const TCase cases[] = {
      {"all the same, as the two outcomes' zeros", {0, 0, 0, 0}, false},
      {"all the same and not zero", {3, 3, 3}, false},
      {"only the last run differs: the runs before are filled in", {2, 2, 2, 2, 5}, true},
      {"only the first run differs", {7, 1, 1, 1}, true},
      {"one run", {4}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // Room for two runs more than are added, so a streak column filled to its room instead of its
    // runs would show: {2, 2, 2, 2, 5} must give five entries, not seven.
    TRunColumns columns(c.Streaks.size() + 2, 1000.0);
    for (const std::int32_t streak : c.Streaks) columns.Add(TRunRecord{.LongestLosingStreak = streak});
    const auto [least, greatest] = std::minmax_element(c.Streaks.begin(), c.Streaks.end());
    // The extremes must be right even when no column is kept: {3, 3, 3} gives 3 for both.
    EXPECT_EQ(columns.LeastStreak(), *least);
    EXPECT_EQ(columns.GreatestStreak(), *greatest);
    if (c.Kept) {
      EXPECT_EQ(std::vector<std::int32_t>(columns.Streaks().begin(), columns.Streaks().end()), c.Streaks);
    } else {
      EXPECT_TRUE(columns.Streaks().empty());
    }
  }
}

TEST(RunColumnRecorder, RefusesARecordOutOfRunOrderOrPastItsRoom) {
  TRunColumnRecorder recorder(2, 1000.0);
  recorder.RunEnded(0, {});
  EXPECT_THROW(recorder.RunEnded(2, {}), std::logic_error);
  EXPECT_THROW(recorder.RunEnded(0, {}), std::logic_error);
  // Run 1 is still the next one expected, so the two refusals above did not move the recorder on.
  recorder.RunEnded(1, {});
  // In order this time, but the room for two runs is used up.
  EXPECT_THROW(recorder.RunEnded(2, {}), std::logic_error);
  EXPECT_EQ(recorder.TakeColumns().Runs(), 2U);
}

}  // namespace
}  // namespace quorvan
