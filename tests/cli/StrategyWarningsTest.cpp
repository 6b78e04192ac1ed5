/*
 * Runs StrategyWarnings over a table of inputs and compares the whole returned list, so a missing,
 * extra or reordered line fails as much as a wrong word. Each row gives the parameters, the length
 * of a trade list if there is one, and the block length. Rows that expect an empty list pin the
 * inputs that must stay silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/StrategyWarnings.h"

namespace quorvan {
namespace {

struct TWarningCase {
  const char* Why;
  TSimulationParams Params;
  std::optional<std::size_t> ListTrades;
  std::int32_t Block;
  std::vector<std::string> Warnings;
};

// Changes one field and leaves the rest at their defaults, which by the table's first row warn of
// nothing, so the expected line comes from that field alone.
TSimulationParams With(std::int32_t TSimulationParams::*field, std::int32_t value) {
  TSimulationParams params;
  params.*field = value;
  return params;
}

TEST(StrategyWarnings, OneLinePerInputThatNoStrategyMeans) {
  TSimulationParams everything;
  everything.PercWins = -3;
  everything.AvgProfit = -1;
  everything.AvgLoss = -25;
  everything.NumTrades = 0;
  // The same four inputs give four lines without a list but one with it. The last two rows stand
  // on either side of the block limit: 60 on a list of 60 trades is silent, 61 is not.
  const std::vector<TWarningCase> cases = {
      {"the window's defaults are a strategy", {}, std::nullopt, 1, {}},
      {"the edges of the range mean what they say", With(&TSimulationParams::PercWins, 100), std::nullopt, 1, {}},
      {"above 100 every draw is below it",
       With(&TSimulationParams::PercWins, 150),
       std::nullopt,
       1,
       {"--perc-wins 150: every trade wins, as at 100, but Profit/trade takes it as given"}},
      {"a win that costs money",
       With(&TSimulationParams::AvgProfit, -20),
       std::nullopt,
       1,
       {"--avg-profit -20: a winning trade loses money"}},
      {"zero trades and below make no trade",
       With(&TSimulationParams::NumTrades, -5),
       std::nullopt,
       1,
       {"--trades -5: no trade is made, every run ends on the deposit"}},
      {"each input its own line, in the order of the options",
       everything,
       std::nullopt,
       1,
       {"--perc-wins -3: no trade wins, as at 0, but Profit/trade takes it as given", "--avg-profit -1: a winning trade loses money",
        "--avg-loss -25: a losing trade makes money", "--trades 0: no trade is made, every run ends on the deposit"}},
      {"a trade list does not use the two outcomes", everything, 60, 60,
       {"--trades 0: no trade is made, every run ends on the deposit"}},
      {"a block one longer than the list goes round it",
       {},
       60,
       61,
       {"--block 61: longer than the list's 60 trades, a block goes on from the list's start and takes some of "
        "them twice"}},
  };
  for (const TWarningCase& testCase : cases) {
    EXPECT_EQ(StrategyWarnings(testCase.Params, testCase.ListTrades, testCase.Block), testCase.Warnings)
        << testCase.Why;
  }
}

}  // namespace
}  // namespace quorvan
