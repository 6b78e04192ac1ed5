#pragma once
// The risk budget judged by the sample: a risk's standing is the p95 risk of
// ruin over the samples of its strategy (the drawn lists or the weighed
// percents its call played beside it), one figure, so a risk is within when
// the p95 is at or below the limit and past when it lies above.

#include "study/RiskBudget.h"

namespace quorvan {

// The percentile the sample's criterion judges by.
inline constexpr int kSampleCriterionPercent = 95;

// {p95, p95} from the outcome's summary of the samples, which the plan's
// Sample has every risk play; std::logic_error without one.
[[nodiscard]] TRuinCriterion SampleRuinCriterion();

}  // namespace quorvan
