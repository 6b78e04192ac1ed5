// How sure the answer is: the lists drawn against a plain model of the
// draw, each sample against the single call it stands for, the weights of a
// measured win rate against the Beta masses, and the summaries against a
// sort of the samples' figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "exact/ExactRuinRisk.h"
#include "inputs/InputTable.h"
#include "simulation/DerivedResults.h"
#include "statistics/ObservedWinRate.h"
#include "statistics/Percentile.h"
#include "statistics/SampleSpread.h"
#include "study/ResampledList.h"
#include "study/SampleUncertainty.h"
#include "study/SimulationCall.h"

namespace quorvan {
namespace {

// SplitMix64 as published: add the golden gamma, then mix.
std::uint64_t PlainSplitMix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// floor(x × n ÷ 2^64) from 32-bit halves, for n below 2^32.
std::uint64_t PlainScaled(std::uint64_t x, std::uint64_t n) {
  const std::uint64_t high = (x >> 32) * n;
  const std::uint64_t low = (x & 0xFFFFFFFFULL) * n;
  return (high + (low >> 32)) >> 32;
}

TTradeList PlainDraw(const TTradeList& list, std::uint32_t seed, std::uint32_t index) {
  std::uint64_t state = std::uint64_t{seed} * 4294967296ULL + index;
  TTradeList drawn{{}, list.Decimals};
  for (std::size_t j = 0; j < list.Ticks.size(); ++j) {
    drawn.Ticks.push_back(list.Ticks[PlainScaled(PlainSplitMix64(state), list.Ticks.size())]);
  }
  return drawn;
}

TTradeList SampleList() {
  return TTradeList{{9035, -6421, -4513, 10599, 2210, -15000, 8000, 4300, -2000, 12550, -9999, 300, 7000}, 2};
}

TEST(ResampledList, IsThePlainDrawFromItsOwnStream) {
  // The published first outputs of SplitMix64 from the state 0.
  TSplitMix64 zero(0);
  EXPECT_EQ(zero.Next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(zero.Next(), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(zero.Next(), 0x06C45D188009454FULL);

  const TTradeList list = SampleList();
  for (const std::uint32_t seed : {0U, 7U, 4294967295U}) {
    for (const std::uint32_t index : {0U, 1U, 9999U}) {
      EXPECT_EQ(ResampledTradeList(list, seed, index), PlainDraw(list, seed, index)) << seed << "/" << index;
    }
  }
  // Neighbouring lists and seeds are not one another shifted.
  EXPECT_NE(ResampledTradeList(list, 7, 0), ResampledTradeList(list, 7, 1));
  EXPECT_NE(ResampledTradeList(list, 7, 0), ResampledTradeList(list, 8, 0));
}

TEST(ResampledList, DrawsEveryEntryAboutAlike) {
  TTradeList list;
  for (std::int64_t i = 1; i <= 10; ++i) list.Ticks.push_back(i);
  std::vector<int> counts(10, 0);
  for (std::uint32_t index = 0; index < 2000; ++index) {
    for (const std::int64_t entry : ResampledTradeList(list, 3, index).Ticks) ++counts[static_cast<std::size_t>(entry - 1)];
  }
  // 20000 draws: 2000 each, a standard deviation of about 42.
  for (const int count : counts) EXPECT_NEAR(count, 2000, 200);
}

TCallInputs ListInputs(std::int32_t runs) {
  TCallInputs inputs;
  inputs.Fields.SetText(TControl::NumRunsEdit, std::to_string(runs));
  inputs.Fields.SetText(TControl::NumTradesEdit, "120");
  inputs.Seed = 41;
  inputs.Rules.TradeList = std::make_shared<const TTradeList>(SampleList());
  return inputs;
}

class TQuietHost final : public TSimulationHost {
public:
  explicit TQuietHost(TSizingMode mode) : mode_(mode) {}
  TSizingMode SizingMode() override { return mode_; }
  bool StopRequested() override { return false; }
  void RunFinished(std::int32_t) override {}

private:
  TSizingMode mode_;
};

// The figures of one sample from the single call it stands for, as a user
// would make it by hand.
TCallOutcome SingleCall(const TCallInputs& inputs) {
  TCallWork work;
  work.KeepRecords = true;
  work.Details = true;
  work.ExactRisk = inputs.Sizing == TSizingMode::smNone && !inputs.Rules.TradeList;
  TQuietHost host(inputs.Sizing);
  return TSimulationCall(inputs, work).Run(host);
}

TEST(SampleUncertainty, EachListIsTheCallWithItsDrawnListWhateverTheJobs) {
  TCallInputs inputs = ListInputs(300);
  inputs.Sizing = TSizingMode::smSimple;
  inputs.Rules.GoalPercent = 20;
  TSampleSettings settings;
  settings.Lists = 12;
  settings.Jobs = 1;
  const std::optional<TSampleSummary> one = RunSampleUncertainty(inputs, settings);
  settings.Jobs = 3;
  const std::optional<TSampleSummary> three = RunSampleUncertainty(inputs, settings);
  ASSERT_TRUE(one && three);
  EXPECT_EQ(one->Outcomes, three->Outcomes);
  EXPECT_EQ(one->RiskOfRuin, three->RiskOfRuin);
  ASSERT_EQ(one->Outcomes.size(), 12U);
  for (std::uint32_t i : {0U, 5U, 11U}) {
    TCallInputs listed = inputs;
    listed.Rules.TradeList = std::make_shared<const TTradeList>(PlainDraw(SampleList(), inputs.Seed, i));
    const TCallOutcome call = SingleCall(listed);
    const TSampleOutcome& sample = one->Outcomes[i];
    EXPECT_EQ(sample.Index, static_cast<std::int32_t>(i));
    EXPECT_EQ(sample.RiskOfRuinPercent, RiskOfRuin(call.Result));
    EXPECT_EQ(sample.MedianEndingBalance, call.Details->Statistics.EndingBalance.Median);
    EXPECT_EQ(sample.KellyPercent, call.Details->TradeRisk.KellyPercent);
    EXPECT_EQ(sample.GoalReachedPercent, call.Goal->ReachedPercent);
    EXPECT_EQ(sample.Mean, call.Details->TradeList->Mean);
  }
}

// With equal weights the summary is the nearest rank of a sort of the
// lists' own figures.
TEST(SampleUncertainty, SummaryIsTheNearestRankOfTheSortedLists) {
  TSampleSettings settings;
  settings.Lists = 40;
  settings.Jobs = 2;
  const std::optional<TSampleSummary> summary = RunSampleUncertainty(ListInputs(200), settings);
  ASSERT_TRUE(summary);
  std::vector<double> risks;
  std::vector<double> balances;
  for (const TSampleOutcome& outcome : summary->Outcomes) {
    risks.push_back(outcome.RiskOfRuinPercent);
    balances.push_back(outcome.MedianEndingBalance);
  }
  std::sort(risks.begin(), risks.end());
  std::sort(balances.begin(), balances.end());
  // Ranks 2, 20 and 38 of 40.
  EXPECT_EQ(summary->RiskOfRuin.P5, risks[1]);
  EXPECT_EQ(summary->RiskOfRuin.Median, risks[19]);
  EXPECT_EQ(summary->RiskOfRuin.P95, risks[37]);
  EXPECT_EQ(summary->MedianEndingBalance.Median, balances[19]);
  EXPECT_EQ(SampleRiskOfRuinPercentile(*summary, 95), risks[37]);
  // A risk budget's one call for the same inputs.
  EXPECT_EQ(SampleRiskOfRuin(ListInputs(200), settings), risks[37]);
  EXPECT_EQ(SampleRiskOfRuin(ListInputs(200), settings, 50), risks[19]);
  const auto above = [&risks](double threshold) {
    return 100.0 * static_cast<double>(std::count_if(risks.begin(), risks.end(), [&](double r) { return r > threshold; })) /
           40.0;
  };
  EXPECT_EQ(summary->RiskAbove1, above(1.0));
  EXPECT_EQ(summary->RiskAbove5, above(5.0));
  EXPECT_EQ(summary->RiskAbove10, above(10.0));
  EXPECT_EQ(summary->Samples, 40);
}

TEST(SampleUncertainty, ASampleThatCannotSayAnythingIsRefusedWithItsReason) {
  TSampleSettings settings;
  settings.Lists = 10;
  struct TCase {
    const char* Why;
    TTradeList List;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {"two trades repeat one another", {{100, -50}, 0},
       "a list of 2 trades cannot say how sure the answer is: lists drawn from fewer than 10 trades repeat a handful "
       "of the same entries"},
      {"one amount: every draw is the list", {std::vector<std::int64_t>(12, 35), 0},
       "every trade of the list is the same amount: each list drawn from it is the list itself"},
  };
  for (const TCase& c : cases) {
    TCallInputs inputs = ListInputs(100);
    inputs.Rules.TradeList = std::make_shared<const TTradeList>(c.List);
    try {
      (void)RunSampleUncertainty(inputs, settings);
      ADD_FAILURE() << c.Why;
    } catch (const ESampleError& error) {
      EXPECT_EQ(error.Message(), c.Message) << c.Why;
    }
  }
}

TEST(SampleUncertainty, AStopLeavesNoSummary) {
  TSampleSettings settings;
  settings.Lists = 10;
  int asked = 0;
  EXPECT_FALSE(RunSampleUncertainty(ListInputs(1000), settings, [&asked] { return ++asked > 50; }));
}

// Beta(1/2, 1/2), the posterior of no trade at all, has the closed form
// (2 ÷ π) arcsin √x.
TEST(ObservedWinRate, BetaMassesMatchTheArcsineLaw) {
  const auto cdf = [](double x) { return 2.0 / std::numbers::pi * std::asin(std::sqrt(x)); };
  for (int p = 0; p < 100; ++p) {
    const double low = p / 100.0;
    const double high = (p + 1) / 100.0;
    EXPECT_NEAR(BetaMass(0.5, 0.5, low, high), cdf(high) - cdf(low), 1e-14) << p;
  }
}

// The density integrated by Simpson's rule on each percent's interval.
double SimpsonMass(double a, double b, double low, double high) {
  const double logNorm = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b);
  const auto density = [&](double x) { return std::exp(logNorm + (a - 1) * std::log(x) + (b - 1) * std::log1p(-x)); };
  constexpr int kSteps = 2000;
  const double h = (high - low) / kSteps;
  double sum = density(low) + density(high);
  for (int i = 1; i < kSteps; ++i) sum += density(low + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

TEST(ObservedWinRate, WeightsAreTheJeffreysMassesOfTheWholePercents) {
  // 37 wins of 120: Beta(37.5, 83.5), away from the ends where the density
  // is smooth enough for Simpson.
  const TWinRateWeights weights = WinRateWeights(37, 120);
  double kept = 0.0;
  for (const TPercentWeight& percent : weights.Percents) {
    kept += SimpsonMass(37.5, 83.5, percent.PercWins / 100.0, (percent.PercWins + 1) / 100.0);
  }
  EXPECT_NEAR(kept + weights.SkippedMass, 1.0, 1e-9);
  double sum = 0.0;
  for (std::size_t i = 0; i < weights.Percents.size(); ++i) {
    const TPercentWeight& percent = weights.Percents[i];
    const double mass = SimpsonMass(37.5, 83.5, percent.PercWins / 100.0, (percent.PercWins + 1) / 100.0);
    EXPECT_NEAR(percent.Weight, mass / kept, 1e-9) << percent.PercWins;
    EXPECT_GE(mass, kMinPercentMass);
    if (i > 0) {
      EXPECT_EQ(percent.PercWins, weights.Percents[i - 1].PercWins + 1);
    }
    sum += percent.Weight;
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_LT(weights.SkippedMass, 100 * kMinPercentMass);
  // Every win: the mass piles up at 99, and 100 is never played.
  const TWinRateWeights all = WinRateWeights(50, 50);
  EXPECT_EQ(all.Percents.back().PercWins, 99);
  EXPECT_GT(all.Percents.back().Weight, 0.5);
}

TEST(ObservedWinRate, WinsAreTheNearestWholeCountAHalfUp) {
  struct TCase {
    std::int32_t PercWins;
    std::int64_t Trades;
    std::int64_t Wins;
    const char* Why;
  };
  for (const TCase& c : std::vector<TCase>{
           {50, 200, 100, "whole"},
           {33, 10, 3, "3.3 rounds down"},
           {35, 10, 4, "3.5 rounds up"},
           {0, 17, 0, "no win"},
           {100, 17, 17, "every trade"},
           {1, 2147483647, 21474836, "no overflow"},
       }) {
    EXPECT_EQ(ObservedWins(c.PercWins, c.Trades), c.Wins) << c.Why;
  }
}

// With sizing None each percent's risk is the exact risk at that percent,
// and the quantiles are weighted by the posterior.
TEST(SampleUncertainty, ObservedTradesPlayEachPercentWithItsExactRisk) {
  TCallInputs inputs;
  inputs.Fields.SetText(TControl::NumRunsEdit, "200");
  inputs.Fields.SetText(TControl::NumTradesEdit, "150");
  inputs.Fields.SetText(TControl::PercWinsEdit, "40");
  inputs.Seed = 5;
  TSampleSettings settings;
  settings.ObservedTrades = 60;
  settings.Jobs = 2;
  const std::optional<TSampleSummary> summary = RunSampleUncertainty(inputs, settings);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->ObservedWins, 24);
  const TWinRateWeights weights = WinRateWeights(24, 60);
  ASSERT_EQ(summary->Outcomes.size(), weights.Percents.size());
  EXPECT_EQ(summary->ExactRisks, summary->Samples);
  std::vector<double> risks;
  std::vector<double> masses;
  for (std::size_t i = 0; i < weights.Percents.size(); ++i) {
    const TSampleOutcome& outcome = summary->Outcomes[i];
    EXPECT_EQ(outcome.Index, weights.Percents[i].PercWins);
    EXPECT_EQ(outcome.Weight, weights.Percents[i].Weight);
    TCallInputs percent = inputs;
    percent.Fields.SetText(TControl::PercWinsEdit, std::to_string(outcome.Index));
    const TCallOutcome call = SingleCall(percent);
    EXPECT_EQ(outcome.RiskOfRuinPercent, *call.Details->Exact.RiskPercent) << outcome.Index;
    EXPECT_TRUE(outcome.ExactRisk);
    EXPECT_EQ(outcome.MedianEndingBalance, call.Details->Statistics.EndingBalance.Median);
    risks.push_back(outcome.RiskOfRuinPercent);
    masses.push_back(outcome.Weight);
  }
  // The risk falls as the win rate rises: the risks in ascending order are
  // the percents from the top down, and the weighted p95 is the risk of the
  // percent at which their mass reaches 95%.
  double fromTop = 0.0;
  std::size_t at = weights.Percents.size();
  while (fromTop < 0.95 - 1e-12) fromTop += masses[--at];
  EXPECT_EQ(summary->RiskOfRuin.P95, risks[at]);
}

// Integer weights are copies of a value: the weighted nearest rank is the
// nearest rank of the values copied out.
TEST(SampleSpread, WeightedRankIsTheRankOfTheCopiedValues) {
  const std::vector<double> values = {4.5, -1.0, 7.25, 3.0, 3.0, 12.0, 0.5};
  const std::vector<double> weights = {3.0, 1.0, 2.0, 5.0, 1.0, 4.0, 2.0};
  // Each value as many times as it weighs, in ascending order.
  const std::vector<double> copied = {-1.0, 0.5, 0.5, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 4.5,
                                      4.5,  4.5, 7.25, 7.25, 12.0, 12.0, 12.0, 12.0};
  for (const int percent : {0, 1, 5, 25, 50, 61, 75, 95, 100}) {
    EXPECT_EQ(WeightedNearestRank(values, weights, percent), copied[NearestRank(percent, copied.size()) - 1]) << percent;
  }
  EXPECT_THROW((void)WeightedNearestRank(values, std::vector<double>(7, 0.0), 50), std::invalid_argument);
}

}  // namespace
}  // namespace quorvan
