/*
 * Checks that the recorder holds one record for each run the engine carried out, even when the
 * host stops the simulation early, and that it takes runs only in index order.
 */
#include "statistics/RunRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "simulation/RuinSimulator.h"

namespace quorvan {
namespace {

class TStopAfter final : public TSimulationHost {
public:
  explicit TStopAfter(std::int32_t runs) : runs_(runs) {}
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return finished_ >= runs_; }
  // Run indexes start at 0, so the count of finished runs is one more: index 249 makes it 250, and
  // StopRequested then answers true.
  void RunFinished(std::int32_t index) override { finished_ = index + 1; }

private:
  std::int32_t runs_;
  std::int32_t finished_ = 0;
};

TEST(RunRecorder, KeepsOneRecordPerRunCarriedOut) {
  TSimulationParams params;
  params.NumRuns = 400;
  params.NumTrades = 120;
  const TFixedSeedClock clock(5);
  TStopAfter host(250);
  TTradeRandom random;
  TRunRecorder recorder(params.NumRuns);
  const TSimulationResult result = TRuinSimulator(clock).Run(params, host, random, recorder);

  ASSERT_EQ(recorder.Records().size(), 250U);
  std::int32_t ruined = 0;
  for (const TRunRecord& record : recorder.Records()) ruined += record.Ruined ? 1 : 0;
  EXPECT_EQ(ruined, result.RuinedRuns);
  EXPECT_EQ(result.RunsCompleted, 250);
}

TEST(RunRecorder, RefusesARecordOutOfRunOrder) {
  TRunRecorder recorder(3);
  recorder.RunEnded(0, {});
  EXPECT_THROW(recorder.RunEnded(2, {}), std::logic_error);
  EXPECT_THROW(recorder.RunEnded(0, {}), std::logic_error);
  // Still accepted after two refusals, so a refused record adds nothing and run 1 remains next.
  recorder.RunEnded(1, {});
  EXPECT_EQ(recorder.Records().size(), 2U);
}

}  // namespace
}  // namespace quorvan
