#pragma once
// How sure a call's risk of ruin is, given that the strategy is known only
// through a sample of it: the user's trade list (--resample-list B), or the
// % wins measured over N trades (--observed-trades N). Each sample of the
// strategy that the user's sample allows is played as the call itself is
// played: a TSimulationCall with the same inputs, options and seed (common
// random numbers, so that the samples differ by their trades, not by luck),
// only the list replaced by a drawn one (study/ResampledList.h) or the
// % wins by a whole percent weighed by its posterior mass
// (statistics/ObservedWinRate.h). The samples run in parallel on oneTBB,
// each into its own slot: a sample's figures, and so the summary, are the
// same for any number of jobs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "simulation/Exception.h"
#include "statistics/SampleSpread.h"
#include "study/SimulationCall.h"

namespace quorvan {

// A sample that cannot say anything of the strategy: a list too short, or
// whose entries are all alike.
class ESampleError : public Exception {
public:
  using Exception::Exception;
};

inline constexpr std::int32_t kMinResampledLists = 10;
inline constexpr std::int32_t kMaxResampledLists = 10000;
// A list of fewer trades has so few distinct draws (126 from 5 trades) that
// their spread tells of the draw more than of the strategy.
inline constexpr std::size_t kMinResampledTrades = 10;

struct TSampleSettings {
  // Exactly one of the two: the lists drawn from the call's trade list, or
  // the trades the call's % wins was measured over.
  std::optional<std::int32_t> Lists;
  std::optional<std::int64_t> ObservedTrades;
  // Samples run at once; 0 runs them in the caller's oneTBB arena (a sweep
  // point does, beside the other points).
  int Jobs = 0;
};

// Asked between samples and within each sample's runs; once true the study
// ends without a summary.
using TSampleStopCheck = std::function<bool()>;

// The samples of `inputs` and the summary of their figures; empty when a
// stop came first. Raises ESampleError for a sample that cannot say
// anything, EConvertError for inputs that do not convert, and what the
// engine raises.
[[nodiscard]] std::optional<TSampleSummary> RunSampleUncertainty(const TCallInputs& inputs,
                                                                 const TSampleSettings& settings,
                                                                 const TSampleStopCheck& stop = {});

// The risk of ruin at the weighted nearest rank `percent` over a study's
// samples (95: the risk that 95% of the equally likely samples stay at or
// below), from the summary's outcomes.
[[nodiscard]] double SampleRiskOfRuinPercentile(const TSampleSummary& summary, int percent);

// What a risk budget asks of each risk it tries, in one call: the risk of
// ruin at `percent` over the samples of `inputs` (the call's inputs with
// that risk written in), the same figure as the summary's RiskOfRuin.P95 for
// 95; empty when a stop came first. Raises as RunSampleUncertainty.
[[nodiscard]] std::optional<double> SampleRiskOfRuin(const TCallInputs& inputs, const TSampleSettings& settings,
                                                     int percent = 95, const TSampleStopCheck& stop = {});

}  // namespace quorvan
