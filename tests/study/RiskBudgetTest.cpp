#include "study/RiskBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>
#include <string>
#include <vector>

#include "inputs/InputTable.h"
#include "study/SampleRuinCriterion.h"
#include "study/SweepAxis.h"

namespace quorvan {
namespace {

TEST(RiskGrid, RisksAreTheStepsMultiplesWrittenAsTheRiskSweepWritesThem) {
  const struct {
    const char* Step;
    std::size_t Size;
    std::vector<std::pair<std::size_t, std::string>> Texts;
    const char* Why;
  } cases[] = {
      {"0.05", 2000, {{0, "0.05"}, {1, "0.1"}, {2, "0.15"}, {1999, "100"}}, "the default reaches 100 exactly"},
      {"1", 100, {{0, "1"}, {99, "100"}}, "a whole step has no point"},
      {"0.07", 1428, {{0, "0.07"}, {1427, "99.96"}}, "the last risk at or below 100"},
      {"0.003", 10000, {{9999, "30"}}, "10000 risks before 100 is reached"},
      {"0.050", 2000, {{1, "0.1"}, {2, "0.15"}}, "trailing zeros dropped, as the sweep drops them"},
      {"100", 1, {{0, "100"}}, "a single risk"},
      {"000.5", 200, {{0, "0.5"}, {199, "100"}}, "leading zeros do not count"},
      {"0.000000000000001", 10000, {{0, "0.000000000000001"}, {9999, "0.00000000001"}}, "the finest step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const TRiskGrid grid(c.Step);
    EXPECT_EQ(grid.Size(), c.Size);
    for (const auto& [index, text] : c.Texts) EXPECT_EQ(grid.Text(index), text) << index;
  }
}

// The grid's risks are the values of the risk sweep from one step to the
// last in steps of it, text for text, and play the same risks.
TEST(RiskGrid, RisksAreTheRiskSweepsValues) {
  for (const char* step : {"0.05", "0.07", "0.3", "1", "2.5", "0.125", "33"}) {
    const TRiskGrid grid(step);
    const TSweepAxis sweep =
        ParseSweepAxis("risk=" + std::string(step) + ":" + grid.Text(grid.Size() - 1) + ":" + step);
    ASSERT_EQ(sweep.Values.size(), grid.Size()) << step;
    TCallInputs base;
    base.Rules.PercentRisk = TPercentRisk{};
    for (std::size_t i = 0; i < grid.Size(); ++i) {
      ASSERT_EQ(grid.Text(i), sweep.Values[i]) << step << " at " << i;
      TCallInputs swept = base;
      sweep.Apply(i, swept);
      ASSERT_EQ(RiskInputs(base, grid.Text(i)).Rules.PercentRisk, swept.Rules.PercentRisk) << step << " at " << i;
    }
  }
}

TEST(RiskGrid, StepsThatAreNoPlainDecimalAboveZeroAndAtMostHundredAreRefused) {
  for (const char* step : {"", ".", "0", "0.00", "-1", "+1", "1e2", "1.", " 1", "1,5", "100.01", "150", "1000",
                           "0.0000000000000001", "nan", "0x1", ".5"}) {
    EXPECT_THROW(TRiskGrid{step}, ERiskGridError) << step;
  }
}

// A table of per-risk bounds, as a criterion would give them, and where the
// risks fail or a stop comes.
struct TFakeRisk {
  TPercentInterval Bounds;
  TPointStatus Status = TPointStatus::psDone;
};

// The probe of a table judged against `limit`; risks past the table's end
// lie past any limit. Counts how often each risk is played.
class TFakeGrid {
public:
  TFakeGrid(std::vector<TFakeRisk> risks, double limit, std::size_t size)
      : risks_(std::move(risks)), limit_(limit), played_(std::make_unique<std::atomic<int>[]>(size)) {}

  [[nodiscard]] TGridProbeFunction Probe() {
    return [this](std::size_t index) {
      ++played_[index];
      const TFakeRisk risk = index < risks_.size() ? risks_[index] : TFakeRisk{{100.0, 100.0}};
      return TGridProbe{risk.Status, StandingOf(risk.Bounds, limit_)};
    };
  }
  [[nodiscard]] int Played(std::size_t index) const { return played_[index].load(); }

private:
  std::vector<TFakeRisk> risks_;
  double limit_;
  std::unique_ptr<std::atomic<int>[]> played_;
};

std::vector<TFakeRisk> Bounds(const std::vector<TPercentInterval>& bounds) {
  std::vector<TFakeRisk> risks;
  for (const TPercentInterval& interval : bounds) risks.push_back({interval});
  return risks;
}

// Every risk of the table within, up to `size`.
std::vector<TFakeRisk> AllWithin(std::size_t size) { return std::vector<TFakeRisk>(size, TFakeRisk{{0.0, 1.0}}); }

TEST(ScanGrid, FindsThePlainScansAnswerWhateverTheJobs) {
  const struct {
    std::vector<TFakeRisk> Risks;
    double Limit;
    std::size_t GridSize;
    TGridScan Expected;
    const char* Why;
  } cases[] = {
      {Bounds({{0, 1}, {1, 3}, {2, 5}, {4, 7}, {6, 9}}), 5.0, 2000, {5, 2, TBudgetEnd::beLimitPassed},
       "rising: the budget is the last interval at or below the limit, the ends equal to it counting"},
      {Bounds({{0, 1}, {3, 6}, {4, 8}, {2, 4.5}, {4, 6}, {5.5, 9}}), 5.0, 2000, {6, 3, TBudgetEnd::beLimitPassed},
       "a dip back below the limit after a rise is the budget"},
      {Bounds({{0, 1}, {6, 9}, {0, 1}}), 5.0, 2000, {2, 0, TBudgetEnd::beLimitPassed},
       "a risk within after the first past one is never played"},
      {Bounds({{5.5, 7}}), 5.0, 2000, {1, std::nullopt, TBudgetEnd::beLimitPassed},
       "even one step lies past: no budget"},
      {Bounds({{3, 6}, {4, 7}, {6, 8}}), 5.0, 2000, {3, std::nullopt, TBudgetEnd::beLimitPassed},
       "straddling risks are played but are no budget"},
      {AllWithin(10000), 5.0, 10000, {10000, 9999, TBudgetEnd::beGridEnd}, "the 10000 cap"},
      {AllWithin(3), 5.0, 3, {3, 2, TBudgetEnd::beGridEnd}, "a grid that ends at 100 percent"},
      {Bounds({{0, 0.4}, {0, 1}, {0.1, 2}}), 0.0, 2000, {3, std::nullopt, TBudgetEnd::beLimitPassed},
       "a limit of 0: no interval with a ruined run lies within, the first without a zero low end is past"},
      {Bounds({{0, 0}, {0, 1}, {0.1, 2}}), 0.0, 2000, {3, 0, TBudgetEnd::beLimitPassed},
       "a limit of 0: a criterion's point bounds at 0 are within"},
      {Bounds({{90, 100}, {99, 100}, {100, 100}}), 100.0, 3, {3, 2, TBudgetEnd::beGridEnd},
       "a limit of 100: every risk is within, none past"},
      {{{{0, 1}}, {{0, 2}}, {{}, TPointStatus::psError}, {{0, 1}}}, 5.0, 2000, {3, 1, TBudgetEnd::beError},
       "a failed risk ends the frontier: nothing past it can be judged"},
      {{{{0, 1}}, {{0, 2}}, {{}, TPointStatus::psNotRun}, {{0, 1}}}, 5.0, 2000, {2, 1, TBudgetEnd::beStopped},
       "a stop: the frontier is the risks played whole before it"},
      {{{{}, TPointStatus::psNotRun}}, 5.0, 2000, {0, std::nullopt, TBudgetEnd::beStopped},
       "a stop before the first risk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TFakeGrid plain(c.Risks, c.Limit, c.GridSize);
    EXPECT_EQ(ScanGridInOrder(c.GridSize, plain.Probe()), c.Expected);
    for (const int jobs : {1, 3, 8}) {
      SCOPED_TRACE(jobs);
      TFakeGrid grid(c.Risks, c.Limit, c.GridSize);
      EXPECT_EQ(ScanGrid(c.GridSize, jobs, grid.Probe()), c.Expected);
      for (std::size_t index = 0; index < c.GridSize; ++index) {
        ASSERT_LE(grid.Played(index), 1) << index;
        if (index < c.Expected.Played) {
          ASSERT_EQ(grid.Played(index), 1) << index;
        }
      }
    }
  }
}

// What a probe raises (running out of memory) reaches the caller, and the
// other workers stop handing out risks rather than play the grid to its end.
TEST(ScanGrid, WhatAProbeRaisesEndsTheScanAndReachesTheCaller) {
  std::atomic<int> probed = 0;
  const auto probe = [&probed](std::size_t index) {
    ++probed;
    if (index == 5) throw std::bad_alloc();
    // Long enough that the throw comes well before the grid's end.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return TGridProbe{TPointStatus::psDone, TRiskStanding::rsWithin};
  };
  EXPECT_THROW(static_cast<void>(ScanGrid(10000, 4, probe)), std::bad_alloc);
  EXPECT_LT(probed.load(), 10000);
}

class TQuietMonitor final : public TSweepMonitor {
public:
  [[nodiscard]] bool StopRequested() const override { return false; }
  void PointFinished() override { ++finished_; }
  [[nodiscard]] int Finished() const { return finished_; }

private:
  std::atomic<int> finished_ = 0;
};

// Two outcomes risking a percent of the balance: the risk of ruin (a
// quarter of the deposit lost) rises with the risk.
TRiskBudgetPlan SmallPercentPlan() {
  TRiskBudgetPlan plan;
  plan.Base.Seed = 29;
  plan.Base.Sizing = TSizingMode::smNone;
  plan.Base.Fields.SetText(TControl::NumRunsEdit, "400");
  plan.Base.Fields.SetText(TControl::NumTradesEdit, "60");
  plan.Base.Fields.SetText(TControl::PercWinsEdit, "45");
  plan.Base.Fields.SetText(TControl::AvgProfitEdit, "30");
  plan.Base.Fields.SetText(TControl::AvgLossEdit, "25");
  plan.Base.Fields.SetText(TControl::MaxDrawdownEdit, "25");
  plan.Base.Rules.PercentRisk = TPercentRisk{};
  plan.Grid = TRiskGrid("0.5");
  plan.MaxRuinPercent = 10.0;
  return plan;
}

TEST(RunRiskBudget, EachRiskIsTheSingleCallWithThatRiskAndTheAnswerThePlainScans) {
  const TRiskBudgetPlan plan = SmallPercentPlan();
  TSweepSettings settings;
  settings.Work.Details = true;
  settings.Work.ExactRisk = false;

  // The plain scan, risk after risk on this thread.
  TQuietMonitor quiet;
  std::vector<TPointOutcome> plain;
  const TGridScan expected = ScanGridInOrder(plan.Grid.Size(), [&](std::size_t index) {
    const TCallInputs inputs = RiskInputs(plan.Base, plan.Grid.Text(index));
    plain.push_back(RunPoint(inputs, settings.Work, quiet));
    const TPercentInterval bounds =
        WilsonInterval(plain.back().Outcome->Result.RuinedRuns, plain.back().Outcome->Result.RunsCompleted);
    return TGridProbe{plain.back().Status, StandingOf(bounds, plan.MaxRuinPercent)};
  });
  ASSERT_EQ(expected.End, TBudgetEnd::beLimitPassed);
  ASSERT_TRUE(expected.Budget.has_value());

  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    settings.Jobs = jobs;
    TQuietMonitor monitor;
    const TRiskBudgetOutcome outcome = RunRiskBudget(plan, settings, monitor);
    EXPECT_EQ(outcome.End, expected.End);
    EXPECT_EQ(outcome.Budget, expected.Budget);
    EXPECT_GE(monitor.Finished(), static_cast<int>(expected.Played));
    ASSERT_EQ(outcome.Frontier.size(), expected.Played);
    for (std::size_t index = 0; index < expected.Played; ++index) {
      const TBudgetRisk& risk = outcome.Frontier[index];
      EXPECT_EQ(risk.Risk, plan.Grid.Text(index));
      ASSERT_EQ(risk.Point.Status, TPointStatus::psDone);
      const TCallOutcome& got = *risk.Point.Outcome;
      const TCallOutcome& want = *plain[index].Outcome;
      EXPECT_EQ(got.Result.RuinedRuns, want.Result.RuinedRuns) << index;
      EXPECT_EQ(got.Result.BalanceSum, want.Result.BalanceSum) << index;
      EXPECT_EQ(got.Details->Statistics.EndingBalance.Median, want.Details->Statistics.EndingBalance.Median) << index;
      EXPECT_EQ(*risk.Bounds, got.Details->Statistics.RiskOfRuinInterval) << "judged by the interval --details prints";
    }
    // The best median among the risks up to the budget.
    ASSERT_TRUE(outcome.BestMedian.has_value());
    EXPECT_LE(*outcome.BestMedian, *outcome.Budget);
    for (std::size_t index = 0; index <= *outcome.Budget; ++index) {
      EXPECT_LE(outcome.Frontier[index].Point.Outcome->Details->Statistics.EndingBalance.Median,
                outcome.Frontier[*outcome.BestMedian].Point.Outcome->Details->Statistics.EndingBalance.Median);
    }
  }
}

// A criterion is one function: one that judges every risk past the limit
// leaves no budget after the first risk.
TEST(RunRiskBudget, TakesItsCriterion) {
  TRiskBudgetPlan plan = SmallPercentPlan();
  plan.Criterion = [](const TCallInputs&, const TCallOutcome&) { return TPercentInterval{50.0, 50.0}; };
  TQuietMonitor monitor;
  const TRiskBudgetOutcome outcome = RunRiskBudget(plan, TSweepSettings{2, {}, {}}, monitor);
  EXPECT_EQ(outcome.Frontier.size(), 1U);
  EXPECT_FALSE(outcome.Budget.has_value());
  EXPECT_FALSE(outcome.BestMedian.has_value());
  EXPECT_EQ(outcome.End, TBudgetEnd::beLimitPassed);
}

// A list of 13 trades risked by percent of the balance: small enough a
// sample that the p95 over its drawn lists climbs well before the
// simulation's own interval does.
TRiskBudgetPlan SmallSamplePlan() {
  TRiskBudgetPlan plan;
  plan.Base.Seed = 41;
  plan.Base.Fields.SetText(TControl::NumRunsEdit, "200");
  plan.Base.Fields.SetText(TControl::NumTradesEdit, "40");
  plan.Base.Fields.SetText(TControl::MaxDrawdownEdit, "30");
  plan.Base.Rules.TradeList = std::make_shared<const TTradeList>(
      TTradeList{{9035, -6421, -4513, 10599, 2210, -15000, 8000, 4300, -2000, 12550, -9999, 300, 7000}, 2});
  plan.Base.RiskUnitFrom = TRiskUnitFrom::ufLargestLoss;
  plan.Base.Rules.PercentRisk = TPercentRisk{};
  // The largest loss, in the list's ticks.
  plan.Base.Rules.PercentRisk->Unit = 15000.0;
  plan.Grid = TRiskGrid("1");
  plan.MaxRuinPercent = 10.0;
  TSampleSettings sample;
  sample.Lists = 20;
  plan.Sample = sample;
  plan.Criterion = SampleRuinCriterion();
  return plan;
}

// Judged by the p95 over the drawn lists, each risk's figure is that of the
// study of the sample of the single call at that risk, the answer the plain
// scan's for any jobs, and the interval's own search is played beside it:
// here the small sample costs budget.
TEST(RunRiskBudget, JudgedByTheSampleIsThePlainScanOfEachRisksP95) {
  const TRiskBudgetPlan plan = SmallSamplePlan();
  TSweepSettings settings;
  settings.Work.Details = true;
  settings.Work.ExactRisk = false;

  std::vector<double> p95s;
  const TGridScan expected = ScanGridInOrder(plan.Grid.Size(), [&](std::size_t index) {
    TSampleSettings alone = *plan.Sample;
    alone.Jobs = 1;
    const std::optional<double> p95 = SampleRiskOfRuin(RiskInputs(plan.Base, plan.Grid.Text(index)), alone);
    p95s.push_back(*p95);
    // One figure: within at or below the limit, past above it.
    return TGridProbe{TPointStatus::psDone,
                      *p95 > plan.MaxRuinPercent ? TRiskStanding::rsPast : TRiskStanding::rsWithin};
  });
  ASSERT_EQ(expected.End, TBudgetEnd::beLimitPassed);
  ASSERT_TRUE(expected.Budget.has_value());

  TRiskBudgetPlan byInterval = plan;
  byInterval.Sample.reset();
  byInterval.Criterion = {};
  TQuietMonitor quietInterval;
  settings.Jobs = 1;
  const TRiskBudgetOutcome interval = RunRiskBudget(byInterval, settings, quietInterval);
  ASSERT_TRUE(interval.Budget.has_value());
  EXPECT_GT(*interval.Budget, *expected.Budget) << "the fixture's point: the sample's budget is the smaller";

  for (const int jobs : {1, 3, 8}) {
    SCOPED_TRACE(jobs);
    settings.Jobs = jobs;
    TQuietMonitor monitor;
    const TRiskBudgetOutcome outcome = RunRiskBudget(plan, settings, monitor);
    EXPECT_EQ(outcome.End, expected.End);
    EXPECT_EQ(outcome.Budget, expected.Budget);
    ASSERT_EQ(outcome.Frontier.size(), expected.Played);
    for (std::size_t index = 0; index < expected.Played; ++index) {
      const TBudgetRisk& risk = outcome.Frontier[index];
      ASSERT_TRUE(risk.Bounds.has_value());
      EXPECT_EQ(*risk.Bounds, (TPercentInterval{p95s[index], p95s[index]})) << index;
      EXPECT_EQ(risk.Point.Outcome->Uncertainty->RiskOfRuin.P95, p95s[index]) << index;
    }
    ASSERT_TRUE(outcome.IntervalAlone.has_value());
    EXPECT_EQ(outcome.IntervalAlone->End, interval.End);
    EXPECT_EQ(outcome.IntervalAlone->Played, interval.Frontier.size());
    ASSERT_TRUE(outcome.IntervalAlone->Budget.has_value());
    EXPECT_EQ(outcome.IntervalAlone->Budget->Risk, interval.Frontier[*interval.Budget].Risk);
  }
}

}  // namespace
}  // namespace quorvan
