#include "study/SimulationCall.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "exact/ExactRuinRisk.h"

namespace quorvan {
namespace {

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
  ASSERT_TRUE(exact.RiskPercent.has_value()) << exact.Reason;
  EXPECT_EQ(*exact.RiskPercent, *ComputeExactRuinRisk(outcome.Params, TSizingMode::smNone, inputs.Rules).RiskPercent);
  TRunRules oneLot = inputs.Rules;
  oneLot.PercentRisk.reset();
  EXPECT_NE(*exact.RiskPercent, *ComputeExactRuinRisk(outcome.Params, TSizingMode::smNone, oneLot).RiskPercent);
}

}  // namespace
}  // namespace quorvan
