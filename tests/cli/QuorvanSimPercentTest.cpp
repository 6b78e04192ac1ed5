// Percent sizing and the risk sweep as a user runs them: the options reach
// the engine's rule as written, a figure worked out by hand, the texts and
// the files say the sizing is percent, and every point of a risk sweep is
// the single call with its --risk.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "study/SimulationCall.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tradelist/TradeListReader.h"

namespace quorvan {
namespace {

using testing::ReadBytes;
using testing::Sim;
using testing::TProcessOutcome;
using testing::TTemporaryDirectory;
using testing::WriteBytes;

const std::string kSample = std::string(QUORVAN_SOURCE_DIR) + "/examples/trades.csv";

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class TQuietHost final : public TSimulationHost {
public:
  TSizingMode SizingMode() override { return TSizingMode::smNone; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t) override {}
};

// What the engine gives for `rule` with these inputs, played straight from
// the rule rather than from the options.
TSimulationResult EngineResult(const TPercentRisk& rule, std::shared_ptr<const TTradeList> list,
                               const std::vector<std::pair<TControl, std::string>>& texts, std::uint32_t seed) {
  TCallInputs inputs;
  for (const auto& [field, text] : texts) inputs.Fields.SetText(field, text);
  inputs.Seed = seed;
  inputs.Rules.TradeList = std::move(list);
  inputs.Rules.PercentRisk = rule;
  TQuietHost host;
  return TSimulationCall(inputs, {}).RunSimulation(host).Result;
}

// Each option lands in the rule the engine plays: the same seed gives the
// same ruined runs and the same sum of balances, bit for bit.
TEST(QuorvanSimPercent, TheOptionsAreTheRuleTheEnginePlays) {
  const auto list = std::make_shared<const TTradeList>(LoadTradeList(kSample).List);
  struct TCase {
    std::vector<std::string> Arguments;
    TPercentRisk Rule;
    bool List = true;
  };
  const TCase cases[] = {
      // The two outcomes, compounding: the unit is Avg loss.
      {{"--risk", "3.5"}, {3.5, TRiskBase::rbBalance, 0.0, std::nullopt, std::nullopt}, false},
      // A list by its largest loss, 221.09, in cents.
      {{"--trade-list", kSample, "--risk", "4"}, {4.0, TRiskBase::rbBalance, 22109.0, std::nullopt, std::nullopt}},
      // A fixed amount of the deposit, a unit of 20.5, lot steps of 0.1
      // bounded by 3 lots.
      {{"--trade-list", kSample, "--risk", "6", "--risk-from", "deposit", "--risk-unit", "20.5", "--lot-step", "0.1",
        "--max-lots", "3"},
       {6.0, TRiskBase::rbDeposit, 2050.0, 10, 30}},
      // The list in R multiples: one currency unit.
      {{"--trade-list", kSample, "--risk", "0.25", "--units", "r"},
       {0.25, TRiskBase::rbBalance, 100.0, std::nullopt, std::nullopt}},
  };
  const std::vector<std::string> common = {"--sizing", "percent", "--runs", "300", "--trades", "150", "--seed", "5",
                                           "--json"};
  for (const TCase& c : cases) {
    const TProcessOutcome run = Sim(Joined(common, c.Arguments));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto json = nlohmann::json::parse(run.Out);
    std::vector<std::pair<TControl, std::string>> texts = {{TControl::NumRunsEdit, "300"},
                                                           {TControl::NumTradesEdit, "150"}};
    if (c.Rule.MaxSteps) texts.emplace_back(TControl::MaxLotsEdit, "3");
    const TSimulationResult expected = EngineResult(c.Rule, c.List ? list : nullptr, texts, 5);
    EXPECT_EQ(json["ruined_runs"], expected.RuinedRuns) << c.Arguments[1];
    EXPECT_EQ(json["balance_sum"].get<double>(), expected.BalanceSum) << c.Arguments[1];
    EXPECT_EQ(json["sizing"], "percent");
    EXPECT_EQ(json["percent_risk"]["risk_percent"].get<double>(), c.Rule.Percent);
  }
}

// With a fixed amount of the deposit, one trade a run moves a balance of
// 3000 by 1% of it: a loss of 30 or a win of 30 × 55 / 25 = 66, so the sum
// of the hundred balances is 300000 + 66 w − 30 (100 − w) for w wins.
TEST(QuorvanSimPercent, AFixedShareOfTheDepositMovesEachTradeByHand) {
  const TProcessOutcome run = Sim({"--sizing", "percent", "--risk", "1", "--risk-from", "deposit", "--trades", "1",
                                   "--runs", "100", "--seed", "3", "--json"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto json = nlohmann::json::parse(run.Out);
  const double wins = (json["balance_sum"].get<double>() - 300000.0 + 3000.0) / 96.0;
  EXPECT_EQ(wins, std::floor(wins)) << json["balance_sum"];
  EXPECT_GT(wins, 20.0);
  EXPECT_LT(wins, 80.0);
  EXPECT_EQ(json["ruined_runs"], 0);
  EXPECT_NE(run.Out.find(R"("sizing":"percent","percent_risk":{"risk_percent":1,"risk_from":"deposit",)"
                         R"("risk_unit":25,"risk_unit_from":"avg_loss","lot_step":null,"max_steps":null},)"),
            std::string::npos)
      << run.Out;
}

TEST(QuorvanSimPercent, TheTextsSayTheSizingIsPercentAndHoldRAgainstKelly) {
  const TProcessOutcome run =
      Sim({"--sizing", "percent", "--risk", "1", "--runs", "200", "--seed", "1", "--details", "--lot-step", "0.01"});
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("\nSizing: percent, 1% of the balance before each trade, a loss of 1R being Avg loss (25), "
                         "positions in steps of 0.01 lot, no bound on their number\n"),
            std::string::npos)
      << run.Out;
  // f* = 0.5 − 0.5 × 25 / 55 = 27.27%, and 1 / 27.27 = 0.037; 1% of 3000 is
  // 30, 1.2 lots of 25: 120 steps.
  EXPECT_NE(run.Out.find("Risk per trade: 1.00% of the deposit on the first trade (120 steps of 0.01 lot), 0.037 x "
                         "Kelly\nRisk against Kelly: R 1% is 0.037 x 27.27%, the Kelly fraction (for two outcomes "
                         "exactly the fraction to risk)\n"),
            std::string::npos)
      << run.Out;

  // A list's Kelly fraction is of its largest loss; with a unit of half
  // that loss, the optimal fraction of the unit is half of it.
  const TProcessOutcome list = Sim({"--trade-list", kSample, "--sizing", "percent", "--risk", "1", "--risk-unit",
                                    "110.545", "--runs", "200", "--seed", "1", "--details", "--json"});
  ASSERT_EQ(list.ExitCode, 2) << "the list has cents, not thousandths";
  const TProcessOutcome half = Sim({"--trade-list", kSample, "--sizing", "percent", "--risk", "1", "--risk-unit",
                                    "110.54", "--runs", "200", "--seed", "1", "--details", "--json"});
  ASSERT_EQ(half.ExitCode, 0) << half.Err;
  const auto statistics = nlohmann::json::parse(half.Out)["statistics"];
  const double kelly = statistics["trade_risk"]["kelly_percent"];
  EXPECT_NEAR(statistics["percent_kelly"]["kelly_percent_of_unit"].get<double>(), kelly * 11054.0 / 22109.0, 1e-12);
  EXPECT_NEAR(statistics["percent_kelly"]["risk_kelly_multiple"].get<double>(), 1.0 / (kelly * 11054.0 / 22109.0),
              1e-12);
  // The first trade risks 1% of 3000 per 110.54 of loss: at the largest
  // loss, 2.0001%.
  EXPECT_NEAR(statistics["trade_risk"]["first_trade_percent"].get<double>(), 22109.0 / 11054.0, 1e-12);
}

TEST(QuorvanSimPercent, ErrorsOfTheUnitAndOfTheInputs) {
  const TTemporaryDirectory directory;
  const auto wins = directory / "wins.csv";
  WriteBytes(wins, "Profit\n10\n20\n0\n");
  const TProcessOutcome noLoss = Sim({"--trade-list", wins.string(), "--sizing", "percent", "--risk", "1"});
  EXPECT_EQ(noLoss.ExitCode, 2);
  EXPECT_TRUE(noLoss.Err.starts_with("quorvan-sim: the trade list '" + wins.string() +
                                     "' has no loss to size a risk by: give --risk-unit AMOUNT, what one lot loses at "
                                     "1R, or --units r\n"))
      << noLoss.Err;
  EXPECT_EQ(Sim({"--trade-list", wins.string(), "--sizing", "percent", "--risk", "1", "--units", "r"}).ExitCode, 0);
  const TProcessOutcome risk = Sim({"--sizing", "percent", "--risk", "1e1"});
  EXPECT_EQ(risk.ExitCode, 2);
  EXPECT_TRUE(risk.Err.starts_with(
      "quorvan-sim: --risk takes a plain decimal above 0 and at most 100, such as 0.5 or 2.25, not '1e1'\n"));
  // A rule the converted inputs cannot play fails its point, not the sweep.
  const TProcessOutcome sweep =
      Sim({"--sizing", "percent", "--risk", "1", "--sweep", "avg-loss=0,25", "--runs", "100", "--seed", "2"});
  EXPECT_EQ(sweep.ExitCode, 1);
  EXPECT_NE(sweep.Out.find("\nSizing: percent, 1% of the balance before each trade, a loss of 1R being each point's "
                           "Avg loss, fractional positions\n"),
            std::string::npos)
      << sweep.Out;
  EXPECT_NE(sweep.Out.find("0  error: percent sizing of the two outcomes needs an average loss above zero.\n"),
            std::string::npos)
      << sweep.Out;
}

// Every point of a risk sweep is the single call with its --risk, and the
// table, the CSV and the report show the risk in percent first.
TEST(QuorvanSimPercent, EachRiskOfASweepIsTheSingleCall) {
  const TTemporaryDirectory directory;
  const auto csv = directory / "risks.csv";
  const auto report = directory / "risks.html";
  const std::vector<std::string> common = {"--trade-list", kSample, "--sizing", "percent", "--runs", "300",
                                           "--seed", "4", "--goal", "50"};
  const TProcessOutcome sweep = Sim(Joined(common, {"--sweep", "risk=0.1:0.3:0.1", "--json", "--csv", csv.string()}));
  ASSERT_EQ(sweep.ExitCode, 0) << sweep.Err;
  const auto points = nlohmann::ordered_json::parse(sweep.Out)["points"];
  ASSERT_EQ(points.size(), 3U);
  const char* risks[] = {"0.1", "0.2", "0.3"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i]["inputs"]["risk"], risks[i]);
    const TProcessOutcome single = Sim(Joined(common, {"--risk", risks[i], "--json", "--details"}));
    ASSERT_EQ(single.ExitCode, 0) << single.Err;
    EXPECT_EQ(points[i]["result"].dump(), nlohmann::ordered_json::parse(single.Out).dump()) << risks[i];
  }
  const std::string lines = ReadBytes(csv);
  EXPECT_TRUE(lines.starts_with("risk,status,error,runs,")) << lines;
  EXPECT_NE(lines.find(",risk_percent,risk_from,risk_unit,lot_step\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\n0.3,done,"), std::string::npos) << lines;
  EXPECT_NE(lines.find(",0.3,balance,221.09,\n"), std::string::npos) << lines;

  const TProcessOutcome table = Sim(Joined(common, {"--sweep", "risk=0.5,2", "--report", report.string()}));
  ASSERT_EQ(table.ExitCode, 0) << table.Err;
  EXPECT_NE(table.Out.find("\nSizing: percent, R of the balance before each trade, a loss of 1R being the list's "
                           "largest loss (221.09), fractional positions\n"),
            std::string::npos)
      << table.Out;
  EXPECT_NE(table.Out.find("\n0.5% "), std::string::npos) << table.Out;
  EXPECT_NE(table.Out.find("\n  2% "), std::string::npos) << table.Out;
  const std::string html = ReadBytes(report);
  EXPECT_NE(html.find("over Risk per trade (%), sizing percent"), std::string::npos);
  EXPECT_NE(html.find("not used with percent sizing"), std::string::npos);
}

}  // namespace
}  // namespace quorvan
