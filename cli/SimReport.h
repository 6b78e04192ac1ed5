#pragma once
// What quorvan-sim prints after a simulation: the four results labelled as in
// the window, or one JSON object with the raw outcome beside them; with
// --details also the statistics of the runs and the exact risk of ruin.

#include <cstdint>
#include <optional>
#include <string>

#include "exact/ExactRuinRisk.h"
#include "simulation/ResultTexts.h"
#include "simulation/SimulationParams.h"
#include "statistics/RunStatistics.h"

namespace quorvan {

struct TSimDetails {
  TRunStatistics Statistics;
  TExactRuinRisk Exact;
};

struct TSimReport {
  std::uint32_t Seed = 0;
  TSizingMode Sizing = TSizingMode::smNone;
  // The run count after clamping.
  std::int32_t RunsRequested = 0;
  TSimulationResult Result;
  TResultTexts Texts;
  // Set with --details.
  std::optional<TSimDetails> Details;
};

// "Profit/trade: 15" and so on, one line each, in the window's reading order.
[[nodiscard]] std::string TextReport(const TResultTexts& texts);
// The readable block that --details adds below the four lines. Percentages
// with two decimals and "." as the mark, as the result texts write theirs;
// balances in the general form of the profit per trade, with its
// `decimalSeparator`.
[[nodiscard]] std::string DetailsReport(const TSimDetails& details, char decimalSeparator);
// One line holding one JSON object, with a "statistics" object when the
// report has details.
[[nodiscard]] std::string JsonReport(const TSimReport& report);

// Whether the exact risk lies within the interval, ends included; empty when
// there is no exact risk.
[[nodiscard]] std::optional<bool> ExactInInterval(const TSimDetails& details);

}  // namespace quorvan
