// The Kelly fraction of weighted outcomes and of a trade list.

#include <gtest/gtest.h>

#include "exact/Kelly.h"

namespace quorvan {
namespace {

TEST(Kelly, MatchesTheClosedFormOfTwoOutcomes) {
  // Win b per unit lost with chance p: f = p − (1 − p) / b.
  struct TCase {
    double Win, Loss, P, Fraction;
  };
  const TCase cases[] = {{1, 1, 0.6, 0.2}, {2, 1, 0.5, 0.25}, {55, 25, 0.5, 0.5 - 0.5 / 2.2}, {1, 1, 0.5, 0.0},
                         {1, 1, 0.3, 0.0}};
  for (const TCase& c : cases) {
    const TWeightedOutcome outcomes[] = {{c.Win, c.P}, {-c.Loss, 1.0 - c.P}};
    EXPECT_NEAR(*KellyFraction(outcomes), c.Fraction, 1e-12) << c.Win << " " << c.Loss << " " << c.P;
  }
}

TEST(Kelly, OfATradeListScalesByItsLargestLoss) {
  // Entries 3, 3, -1, -2 scaled by the loss of 2: the expected log growth
  // 2 log(1 + 1.5f) + log(1 − f/2) + log(1 − f) peaks where its slope is 0.
  const double f = *KellyFraction(TTradeList{{300, 300, -100, -200}, 2});
  const double slope = 2 * 1.5 / (1 + 1.5 * f) - 0.5 / (1 - 0.5 * f) - 1 / (1 - f);
  EXPECT_NEAR(slope, 0.0, 1e-9);
  EXPECT_GT(f, 0.0);
  EXPECT_LT(f, 1.0);
  EXPECT_FALSE(KellyFraction(TTradeList{{1, 2}, 0}).has_value());  // no loss: no bound
  EXPECT_EQ(KellyFraction(TTradeList{{-1, -2}, 0}), 0.0);
}

}  // namespace
}  // namespace quorvan
