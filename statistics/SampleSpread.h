#pragma once
// How a call's figures spread over the samples of its strategy that the
// user's own sample allows: the trade lists drawn from the user's list, or
// the whole % wins that a win rate measured over a few trades may be. Each
// sample carries a weight (1 for a drawn list, the posterior mass for a
// percent); its quantiles are the weighted nearest rank of
// WeightedNearestRank, which with equal weights is statistics/Percentile.h's
// nearest rank.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvan {

enum class TSampleKind : std::uint8_t {
  // --resample-list: lists drawn with replacement from the user's list.
  skTradeLists,
  // --observed-trades: the whole % wins weighed by the Jeffreys posterior.
  skObservedTrades,
};

// The figures of one sample's simulation.
struct TSampleOutcome {
  // The list's number from 0, or the % wins played.
  std::int32_t Index = 0;
  // 1 for a drawn list; the share of the posterior for a percent (the
  // weights of a study sum to 1 then).
  double Weight = 1.0;
  double RiskOfRuinPercent = 0.0;
  // Whether RiskOfRuinPercent is the exact risk rather than the share of
  // ruined runs.
  bool ExactRisk = false;
  // The median (nearest rank) of the runs' ending balances.
  double MedianEndingBalance = 0.0;
  // The Kelly fraction in percent; empty when the sample has no loss, where
  // it has no bound (it sorts above every number).
  std::optional<double> KellyPercent;
  // With a goal, the share of runs reaching it; with challenge rules, the
  // share passing the challenge.
  std::optional<double> GoalReachedPercent;
  // The expected profit of one trade of one lot: the list's mean, or the
  // edge per lot at the percent.
  double Mean = 0.0;

  friend bool operator==(const TSampleOutcome&, const TSampleOutcome&) = default;
};

// Quantiles of a figure over the samples; for the Kelly fraction an empty
// one stands for "no bound".
template <typename T>
struct TSpread {
  T P5{};
  T Median{};
  T P95{};

  friend bool operator==(const TSpread&, const TSpread&) = default;
};

struct TSampleSummary {
  TSampleKind Kind = TSampleKind::skTradeLists;
  // Lists drawn, or percents played.
  std::int64_t Samples = 0;
  // With --observed-trades: the trades the win rate was measured over and
  // its wins, and the posterior mass left out (percents below the cut).
  std::int64_t ObservedTrades = 0;
  std::int64_t ObservedWins = 0;
  double SkippedMass = 0.0;
  // The samples whose risk is the exact one.
  std::int64_t ExactRisks = 0;

  TSpread<double> RiskOfRuin;
  // Shares of the samples (in percent, by weight) whose risk of ruin is
  // above 1%, 5% and 10%.
  double RiskAbove1 = 0.0;
  double RiskAbove5 = 0.0;
  double RiskAbove10 = 0.0;
  TSpread<double> MedianEndingBalance;
  TSpread<std::optional<double>> KellyPercent;
  // With a goal, or challenge rules (then the share passing).
  std::optional<TSpread<double>> GoalReached;
  bool GoalIsChallenge = false;
  // The share of samples (by weight) whose mean is at or below 0.
  double NoEdgePercent = 0.0;
  // The user's sample itself: the list's mean with its standard error
  // s ÷ √n, or for the two outcomes the edge at the measured rate with
  // (Avg profit + Avg loss) × √(q(1 − q) ÷ N), q = k ÷ N.
  double Mean = 0.0;
  double MeanStandardError = 0.0;

  // Every sample, in the order drawn (by list number, or by percent).
  std::vector<TSampleOutcome> Outcomes;
};

// The weighted nearest rank: of the values in ascending order, the first
// whose running weight reaches percent ÷ 100 of the total (the first value
// for percent 0). With equal weights this is the value at rank
// ceil(percent × n ÷ 100), at least 1, counted in whole numbers.
// `values` and `weights` have one entry each per sample, not empty, weights
// above 0; std::invalid_argument otherwise.
[[nodiscard]] double WeightedNearestRank(std::span<const double> values, std::span<const double> weights,
                                         int percent);

// The share (in percent, by weight) of values above `threshold`.
[[nodiscard]] double WeightedShareAbove(std::span<const double> values, std::span<const double> weights,
                                        double threshold);

// The summary's spreads and shares from `outcomes` (not empty); Kind,
// Samples, the observed counts, the skipped mass, the mean and its error are
// the caller's.
void SummarizeSamples(TSampleSummary& summary, std::vector<TSampleOutcome> outcomes);

// The mean of a list of amounts with its standard error s ÷ √n (s with
// n − 1); at least two amounts (std::invalid_argument otherwise).
struct TMeanWithError {
  double Mean = 0.0;
  double StandardError = 0.0;
};
[[nodiscard]] TMeanWithError MeanWithStandardError(std::span<const double> amounts);

}  // namespace quorvan
