/*
 * Runs whole simulation calls from typed field texts to the outcome and compares parts of what
 * comes back. Each test fills a TCallInputs and a TCallWork, then hands them to TSimulationCall
 * with a small host that never asks for a stop. The first test holds the exact risk in the details
 * against ComputeExactRuinRisk called directly. The second makes two calls from the same inputs
 * and seed, and requires equal statistics with and without kept records.
 */
#include "study/SimulationCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "exact/ExactRuinRisk.h"

namespace quorvan {
namespace {

// Answers with the same mode that the test puts in inputs.Sizing, so the host and the inputs
// agree.
class TQuietHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smSimple; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t /*index*/) override {}
};

// A call sized by the percent each trade risks shows the exact risk of that
// sizing in its details, not that of its sizing mode.
TEST(SimulationCall, DetailsOfPercentSizingCarryItsExactRisk) {
  TCallInputs inputs;
  inputs.Fields.SetText(TControl::PercWinsEdit, "35");
  inputs.Fields.SetText(TControl::NumRunsEdit, "1000");
  inputs.Sizing = TSizingMode::smSimple;
  inputs.Seed = 1;
  inputs.Rules.Ruin = TRuinRule::rrDeposit;
  TPercentRisk risk;
  risk.Percent = 1.5;
  inputs.Rules.PercentRisk = risk;
  TCallWork work;
  work.Details = true;
  TQuietHost host;
  const TCallOutcome outcome = TSimulationCall(inputs, work).Run(host);
  ASSERT_TRUE(outcome.Details.has_value());
  const TExactRuinRisk& exact = outcome.Details->Exact;
  // RiskPercent is optional: stopping here keeps the dereferences below valid, and Reason is
  // printed when there is no figure.
  ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
  // The mode passed is smNone although the inputs say smSimple, so the expected figure rests on
  // the percent in the rules. The parameters come from the outcome, so both figures start from the
  // same numbers.
  EXPECT_EQ(*exact.RiskPercent, *ComputeExactRuinRisk(outcome.Params, TSizingMode::smNone, inputs.Rules).RiskPercent);
  TRunRules oneLot = inputs.Rules;
  oneLot.PercentRisk.reset();
  // Without the percent the same rules must give another figure; otherwise the equality above
  // would hold even if the percent were ignored.
  EXPECT_NE(*exact.RiskPercent, *ComputeExactRuinRisk(outcome.Params, TSizingMode::smNone, oneLot).RiskPercent);
}

class TModeHost final : public TSimulationHost {
public:
  explicit TModeHost(TSizingMode mode) : mode_(mode) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t /*index*/) override {}

private:
  TSizingMode mode_;
};

// Details alone keep only the columns their statistics read; with the
// records kept as well (for the runs file) they are read from the records.
// Both give the same details, and only the second hands records back.
TEST(SimulationCall, DetailsFromTheColumnsAreThoseFromTheRecords) {
  // PercWins is read only when List is false; the trade list case leaves that field as TCallInputs
  // starts it.
  struct TCase {
    const char* Why;
    TSizingMode Sizing;
    const char* PercWins;
    bool List;
    bool Percent;
    TRuinRule Ruin;
  };
  const TCase cases[] = {
      {"one lot, in lanes", TSizingMode::smNone, "50", false, false, TRuinRule::rrPeak},
      {"one lot, often ruined", TSizingMode::smNone, "30", false, false, TRuinRule::rrPeak},
      {"lots by the balance", TSizingMode::smSimple, "45", false, false, TRuinRule::rrPeak},
      {"compounding lots under the deposit rule", TSizingMode::smAutomatic, "40", false, false, TRuinRule::rrDeposit},
      {"a trade list's streaks", TSizingMode::smNone, "50", true, false, TRuinRule::rrPeak},
      {"percent sizing", TSizingMode::smNone, "45", false, true, TRuinRule::rrPeak},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TCallInputs inputs;
    inputs.Fields.SetText(TControl::NumRunsEdit, "2000");
    inputs.Sizing = c.Sizing;
    inputs.Seed = 9;
    inputs.Rules.Ruin = c.Ruin;
    if (c.List) {
      inputs.Rules.TradeList = std::make_shared<const TTradeList>(TTradeList{{40, -25, -10, 0, 55, -30, 15}, 0});
    } else {
      inputs.Fields.SetText(TControl::PercWinsEdit, c.PercWins);
    }
    if (c.Percent) {
      TPercentRisk risk;
      risk.Percent = 2.0;
      inputs.Rules.PercentRisk = risk;
    }
    TCallWork details;
    details.Details = true;
    // The exact risk reads no record.
    details.ExactRisk = false;
    // Copied from the first request, so the two calls differ in KeepRecords alone.
    TCallWork withRecords = details;
    withRecords.KeepRecords = true;
    TModeHost host(c.Sizing);
    const TCallOutcome fromColumns = TSimulationCall(inputs, details).Run(host);
    const TCallOutcome fromRecords = TSimulationCall(inputs, withRecords).Run(host);
    ASSERT_TRUE(fromColumns.Details.has_value());
    ASSERT_TRUE(fromRecords.Details.has_value());
    EXPECT_EQ(fromColumns.Details->Statistics, fromRecords.Details->Statistics);
    // Asking for details alone hands back neither records nor columns; keeping the records gives
    // one for each of the 2000 runs.
    EXPECT_TRUE(fromColumns.Records.empty());
    EXPECT_EQ(fromColumns.Columns, nullptr);
    EXPECT_EQ(fromRecords.Records.size(), 2000U);
  }
}

}  // namespace
}  // namespace quorvan
