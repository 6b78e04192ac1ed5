/*
 * Judges a risk by one percentile of its samples' risks of ruin, given as an interval whose two
 * ends are equal.
 */
#include "study/SampleRuinCriterion.h"

#include <stdexcept>

namespace quorvan {

TRuinCriterion SampleRuinCriterion() {
  return [](const TCallInputs&, const TCallOutcome& outcome) {
    if (!outcome.Uncertainty) throw std::logic_error("the sample's criterion needs the samples of each risk");
    const double p95 = SampleRiskOfRuinPercentile(*outcome.Uncertainty, kSampleCriterionPercent);
    return TPercentInterval{p95, p95};
  };
}

}  // namespace quorvan
