/*
 * Follows a parameter sweep from its text to its results. ParseSweepAxis turns a "name=values"
 * text into an axis, CheckSweepAxes limits the axes taken together, and TSweepPlan maps a point's
 * index to its values and inputs. RunSweep then works through the points with a given number of
 * jobs, asking a monitor about stops and telling it of finished points. The tests of its figures
 * use RunPoint on the same inputs as the yardstick, so the job count must not change a result.
 */
#include "study/Sweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "inputs/InputTable.h"
#include "study/SweepAxis.h"

namespace quorvan {
namespace {

TEST(SweepAxis, RangesListsAndModes) {
  // A range is first:last:step with both ends included: 2000:500:-750 gives 2000, 1250 and 500.
  // Equal ends give one value, whatever the step.
  const struct {
    const char* Text;
    std::vector<std::string> Values;
  } cases[] = {
      {"per-lot=500:2000:500", {"500", "1000", "1500", "2000"}},
      {"per-lot=2000:500:-750", {"2000", "1250", "500"}},
      // Bounds read by the field rules; the values written as plain
      // decimals.
      {"deposit=$10: 32:8", {"16", "24", "32"}},
      {"deposit=7:7:3", {"7"}},
      // The whole 32-bit range without overflow.
      {"trades=-2147483647:2147483647:2147483647", {"-2147483647", "0", "2147483647"}},
      // A list keeps its texts as typed, empty and unconvertible ones too.
      {"avg-loss= 25,$1A,,x", {" 25", "$1A", "", "x"}},
      {"switch=12", {"12"}},
      {"sizing=automatic,none", {"automatic", "none"}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(ParseSweepAxis(testCase.Text).Values, testCase.Values) << testCase.Text;
  }
  // Sizing is a mode and not an input field, so Field stays empty and Modes holds the parsed modes
  // beside the texts in Values.
  const TSweepAxis sizing = ParseSweepAxis("sizing=automatic,none");
  EXPECT_FALSE(sizing.Field.has_value());
  EXPECT_EQ(sizing.Modes, (std::vector<TSizingMode>{TSizingMode::smAutomatic, TSizingMode::smNone}));
  EXPECT_EQ(ParseSweepAxis("max-lots=1").Field, TControl::MaxLotsEdit);
  // The order none, simple, automatic matters to the plan and sweep tests below, which pick points
  // by index.
  EXPECT_EQ(AllSizingModes().Values, (std::vector<std::string>{"none", "simple", "automatic"}));
}

// Walks the table itself, so an input added to kInputs is covered without a change here.
TEST(SweepAxis, EveryInputOfTheTableIsSweepable) {
  for (const TInput& input : kInputs) {
    EXPECT_EQ(ParseSweepAxis(std::string(input.OptionName) + "=1,2").Field, input.Control) << input.OptionName;
  }
}

TEST(SweepAxis, MalformedSweepsAreRefused) {
  // A range needs three parts, a step other than 0 that leads towards the last bound, and a last
  // bound that the step hits exactly: 1:9:3 goes 1, 4, 7, 10 and misses 9. The range 0:10000:1 is
  // well formed but has 10001 values. Sizing takes neither an empty mode nor a range.
  for (const char* text : {"per-lot", "per-lot=1:2", "per-lot=1:2:3:4", "per-lot=1:9:0", "per-lot=1:9:3",
                           "per-lot=9:1:2", "per-lot=1:9:-1", "per-lot=a:9:1", "per-lot=0:10000:1",
                           "sizing=none,", "sizing=1:3:1", "runs-csv=1,2", "=1,2"}) {
    EXPECT_THROW(static_cast<void>(ParseSweepAxis(text)), ESweepError) << text;
  }
  EXPECT_NO_THROW(static_cast<void>(ParseSweepAxis("per-lot=1:9999:1")));
}

TEST(SweepAxis, AtMostTwoAxesOfAtMostTenThousandPoints) {
  const TSweepAxis hundred = ParseSweepAxis("trades=1:100:1");
  const TSweepAxis hundredRuns = ParseSweepAxis("runs=1:100:1");
  // The limit is on the product of the axes: 100 by 100 is exactly 10000 and passes, 100 by 101 is
  // 10100 and does not.
  EXPECT_NO_THROW(CheckSweepAxes({hundred, hundredRuns}));
  EXPECT_THROW(CheckSweepAxes({hundred, ParseSweepAxis("runs=1:101:1")}), ESweepError);
  // This product would fit; the pair is refused because both axes sweep the same input.
  EXPECT_THROW(CheckSweepAxes({hundred, hundred}), ESweepError);
  EXPECT_THROW(CheckSweepAxes({hundred, hundredRuns, AllSizingModes()}), ESweepError);
}

TEST(SweepPlan, TheFirstAxisVariesSlowest) {
  TSweepPlan plan;
  plan.Axes = {AllSizingModes(), ParseSweepAxis("deposit=1,2")};
  // Three modes by two deposits make 6 points. The index divided by 2 picks the mode and the
  // remainder picks the deposit: point 3 is mode 1, simple, with deposit 1, "2".
  ASSERT_EQ(plan.PointCount(), 6U);
  EXPECT_EQ(plan.Values(0), (std::vector<std::string>{"none", "1"}));
  EXPECT_EQ(plan.Values(1), (std::vector<std::string>{"none", "2"}));
  EXPECT_EQ(plan.Values(4), (std::vector<std::string>{"automatic", "1"}));
  const TCallInputs inputs = plan.PointInputs(3);
  EXPECT_EQ(inputs.Sizing, TSizingMode::smSimple);
  EXPECT_EQ(inputs.Fields.GetText(TControl::DepositEdit), "2");
  EXPECT_EQ(inputs.Fields.GetText(TControl::AvgLossEdit), "25") << "the rest stays the base's";
}

class TCountingMonitor final : public TSweepMonitor {
public:
  explicit TCountingMonitor(bool stop) : stop_(stop) {}
  [[nodiscard]] bool StopRequested() const override { return stop_; }
  void PointFinished() override { ++finished_; }
  [[nodiscard]] int Finished() const { return finished_; }

private:
  bool stop_;
  // Atomic, so that no call is lost when jobs finish points at the same time.
  std::atomic<int> finished_ = 0;
};

// Three modes by four per-lot texts make 12 points, numbered mode * 4 + text. Point 0 is none with
// "0", point 4 is simple with "0" and point 11 is automatic with "y", so failing points sit among
// good ones.
TSweepPlan SmallGrid() {
  TSweepPlan plan;
  plan.Base.Seed = 17;
  plan.Base.Fields.SetText(TControl::NumRunsEdit, "200");
  plan.Base.Fields.SetText(TControl::NumTradesEdit, "100");
  plan.Axes = {AllSizingModes(), ParseSweepAxis("per-lot=0,300,1000,y")};
  return plan;
}

TEST(RunSweep, EachPointIsTheCallOfItsInputsWhateverTheJobs) {
  const TSweepPlan plan = SmallGrid();
  TSweepSettings settings;
  settings.Work.Details = true;
  // 1 job in point order; 3 and 8, fewer than the points, the costliest
  // first; 12, every point at once.
  for (const int jobs : {1, 3, 8, 12}) {
    settings.Jobs = jobs;
    TCountingMonitor monitor(false);
    const std::vector<TPointOutcome> points = RunSweep(plan, settings, monitor);
    // Read before RunPoint below gets the same monitor, so the count is the sweep's alone.
    EXPECT_EQ(monitor.Finished(), 12);
    ASSERT_EQ(points.size(), 12U);
    for (std::size_t point = 0; point < points.size(); ++point) {
      const TPointOutcome expected = RunPoint(plan.PointInputs(point), settings.Work, monitor);
      ASSERT_EQ(points[point].Status, expected.Status) << point;
      EXPECT_EQ(points[point].Error, expected.Error) << point;
      // Only a finished point has figures to compare; for the others the status and error text are
      // the whole comparison.
      if (expected.Status != TPointStatus::psDone) continue;
      const TCallOutcome& got = *points[point].Outcome;
      const TCallOutcome& want = *expected.Outcome;
      EXPECT_EQ(got.Result.RuinedRuns, want.Result.RuinedRuns) << point;
      EXPECT_EQ(got.Result.BalanceSum, want.Result.BalanceSum) << point;
      EXPECT_EQ(got.Details->Statistics.EndingBalance.Median, want.Details->Statistics.EndingBalance.Median) << point;
      EXPECT_TRUE(got.Records.empty()) << "points keep no records";
    }
    // None never divides by PerLot; the other modes fault on 0; "y" is no
    // number anywhere.
    EXPECT_EQ(points[0].Status, TPointStatus::psDone);
    EXPECT_EQ(points[4].Error, "Floating point division by zero.");
    EXPECT_EQ(points[11].Error, "'y' is not a valid integer value.");
  }
}

// Points long enough for pilots and of unequal cost (the low win rates ruin
// often), more of them than jobs: the costliest go out first, and each
// point's figures are still its single call's.
TEST(RunSweep, PilotedPointsAreTheCallsOfTheirInputsWhateverTheJobs) {
  TSweepPlan plan;
  plan.Base.Fields.SetText(TControl::NumRunsEdit, "50000");
  plan.Base.Fields.SetText(TControl::NumTradesEdit, "30");
  plan.Base.Seed = 11;
  // Win rates 30 to 41 make 12 points, more than the largest job count of 8.
  plan.Axes = {ParseSweepAxis("perc-wins=30:41:1")};
  TSweepSettings settings;
  settings.Work.Details = true;
  settings.Work.ExactRisk = false;
  TCountingMonitor monitor(false);
  // The single calls are made once and serve as the yardstick for all three job counts.
  std::vector<TPointOutcome> expected;
  for (std::size_t point = 0; point < plan.PointCount(); ++point) {
    expected.push_back(RunPoint(plan.PointInputs(point), settings.Work, monitor));
  }
  for (const int jobs : {1, 3, 8}) {
    settings.Jobs = jobs;
    const std::vector<TPointOutcome> points = RunSweep(plan, settings, monitor);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t point = 0; point < points.size(); ++point) {
      ASSERT_EQ(points[point].Status, TPointStatus::psDone) << jobs << " " << point;
      const TCallOutcome& got = *points[point].Outcome;
      const TCallOutcome& want = *expected[point].Outcome;
      EXPECT_EQ(got.Result.RuinedRuns, want.Result.RuinedRuns) << jobs << " " << point;
      EXPECT_EQ(got.Result.BalanceSum, want.Result.BalanceSum) << jobs << " " << point;
      EXPECT_EQ(got.Details->Statistics.EndingBalance.Median, want.Details->Statistics.EndingBalance.Median)
          << jobs << " " << point;
      EXPECT_EQ(got.Details->Statistics.MaxDrawdown.Median, want.Details->Statistics.MaxDrawdown.Median)
          << jobs << " " << point;
    }
  }
}

TEST(RunSweep, AStopBeforeThePointsLeavesThemAllNotRun) {
  const TSweepPlan plan = SmallGrid();
  TCountingMonitor monitor(true);
  const std::vector<TPointOutcome> points = RunSweep(plan, TSweepSettings{4, {}, {}}, monitor);
  for (const TPointOutcome& point : points) EXPECT_EQ(point.Status, TPointStatus::psNotRun);
  // Points that never ran are reported as finished too, so a count kept by the monitor still
  // reaches the total after a stop.
  EXPECT_EQ(monitor.Finished(), 12);
}

// A stop that comes after a point has looked at it but before its first run
// leaves no run to average over: the point is not run, not a division by zero.
class TStopAfterFirstQuestion final : public TSweepMonitor {
public:
  // The old count is compared: the first question sees 0 and is answered false, later ones true.
  // The counter is mutable because asking is const.
  [[nodiscard]] bool StopRequested() const override { return asked_++ > 0; }
  void PointFinished() override {}

private:
  mutable std::atomic<int> asked_ = 0;
};

TEST(RunSweep, AStopBeforeAPointsFirstRunLeavesItNotRun) {
  TStopAfterFirstQuestion monitor;
  TCallWork work;
  work.Details = true;
  // RunPoint is called directly, so the one question answered false goes to the point itself.
  // Point 1 is mode none with per-lot 300, which avoids the grid's "0" and "y".
  const TPointOutcome point = RunPoint(SmallGrid().PointInputs(1), work, monitor);
  EXPECT_EQ(point.Status, TPointStatus::psNotRun) << point.Error;
}

// A list of `count` values.
std::string ListOf(int count) {
  std::string text = "per-lot=1";
  for (int i = 2; i <= count; ++i) text += "," + std::to_string(i);
  return text;
}

// kMaxSweepPoints is the most a sweep may have, whether one range, one list
// or the grid of two axes makes them.
TEST(SweepAxis, TakesExactlyTenThousandPointsAndNoMore) {
  // A range has (last - first) / step + 1 values: 0:19998:2 has 9999 + 1 = 10000, and 0:20000:2
  // has 10001. The last grid has 2 * 5001 = 10002 points.
  const struct {
    std::vector<std::string> Axes;
    bool Taken;
    const char* Why;
  } cases[] = {
      {{"per-lot=1:10000:1"}, true, "a range of exactly the most"},
      {{"per-lot=10000:1:-1"}, true, "the same downwards"},
      {{"deposit=0:19998:2"}, true, "the most in steps of two"},
      {{"per-lot=0:10000:1"}, false, "a range of one more"},
      {{"deposit=0:20000:2"}, false, "one more in steps of two"},
      {{ListOf(10000)}, true, "a list of the most"},
      {{ListOf(10001)}, false, "a list of one more"},
      {{"sizing=none,simple", "per-lot=1:5000:1"}, true, "a grid of 2 by 5000"},
      {{"sizing=none,simple", "per-lot=1:5001:1"}, false, "a grid of 2 by 5001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Parsing and checking share one callable because the refusal can come from either: a range
    // that is too long fails while parsed, but the axes of the 2 by 5001 grid each fit and fail
    // only together.
    const auto check = [&c] {
      std::vector<TSweepAxis> axes;
      for (const std::string& text : c.Axes) axes.push_back(ParseSweepAxis(text));
      CheckSweepAxes(axes);
    };
    if (c.Taken) {
      EXPECT_NO_THROW(check());
    } else {
      EXPECT_THROW(check(), ESweepError);
    }
  }
  // Written out as a try block to compare the message as well; ADD_FAILURE catches the case where
  // nothing is thrown.
  try {
    static_cast<void>(ParseSweepAxis("per-lot=0:10000:1"));
    ADD_FAILURE() << "no error";
  } catch (const ESweepError& error) {
    EXPECT_EQ(error.Message(),
              "--sweep per-lot=0:10000:1 has 10001 values, more than the 10000 points a sweep may have");
  }
}

}  // namespace
}  // namespace quorvan
