/*
 * Checks how ParseSweepAxis reads the text of a risk sweep, given either as a FROM:TO:STEP range
 * or as a comma list. An accepted text yields an axis whose Values hold the risks as texts and
 * whose Risks hold the matching doubles, index for index. A refused text raises ESweepError with a
 * message naming the cause, and Apply writes one chosen risk into a call's inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/SweepAxis.h"

namespace quorvan {
namespace {

using TTexts = std::vector<std::string>;

TEST(RiskSweepAxis, RangesAreSteppedOnTheirDecimalDigits) {
  struct TCase {
    const char* Text;
    TTexts Values;
  };
  // Rounding takes a half up: with the step 0.5 the points 0.25, 0.75 and 1.25 keep one decimal
  // and become 0.3, 0.8 and 1.3.
  const TCase cases[] = {
      // Twelve quarter steps, the last one TO itself.
      {"risk=0.25:3:0.25", {"0.25", "0.5", "0.75", "1", "1.25", "1.5", "1.75", "2", "2.25", "2.5", "2.75", "3"}},
      // 0.1 + 0.1 + 0.1 is 0.30000000000000004 in doubles; the digits end at 0.3.
      {"risk=0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},
      // A single value, and whole numbers.
      {"risk=2:2:1", {"2"}},
      {"risk=1:100:33", {"1", "34", "67", "100"}},
      // Values rounded to the step's decimals.
      {"risk=0.25:1.25:0.5", {"0.3", "0.8", "1.3"}},
      // TO within one part in 10^9 of the step off the grid still counts.
      {"risk=1:2.0000000001:0.5", {"1", "1.5", "2"}},
  };
  for (const TCase& c : cases) {
    const TSweepAxis axis = ParseSweepAxis(c.Text);
    EXPECT_TRUE(axis.IsRisk() && !axis.IsSizing() && !axis.Field) << c.Text;
    EXPECT_EQ(axis.Values, c.Values) << c.Text;
    // Must stop the test on a mismatch, since the loop below indexes Risks by the expected count.
    ASSERT_EQ(axis.Risks.size(), c.Values.size()) << c.Text;
    // Compared exactly, without a tolerance: each risk has to be the double its own text parses
    // to, which a running sum would miss.
    for (std::size_t i = 0; i < c.Values.size(); ++i) EXPECT_EQ(axis.Risks[i], std::stod(c.Values[i])) << c.Text;
  }
  // The last of 0.1:0.3:0.1 is the double of the text 0.3, not a sum.
  EXPECT_EQ(ParseSweepAxis("risk=0.1:0.3:0.1").Risks.back(), 0.3);
}

TEST(RiskSweepAxis, ListsTakeTheRisksAsTyped) {
  const TSweepAxis axis = ParseSweepAxis("risk=0.5,1,2");
  EXPECT_EQ(axis.Values, (TTexts{"0.5", "1", "2"}));
  EXPECT_EQ(axis.Risks, (std::vector<double>{0.5, 1.0, 2.0}));
  EXPECT_EQ(ParseSweepAxis("risk=100").Values, TTexts{"100"});
}

TEST(RiskSweepAxis, RefusesWhatIsNoRiskOrMissesItsEnd) {
  // An end of 2.000001 lies two millionths of a step off the grid, too far to count. The range
  // 0.04:0.04:0.1 has valid parts and one point, but 0.04 rounds to 0 at one decimal. List entries
  // are not trimmed, so ' 1' is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"risk=0.25:3.1:0.25", "--sweep risk=0.25:3.1:0.25 does not reach 3.1 from 0.25 in whole steps of 0.25"},
      {"risk=1:2.000001:0.5", "--sweep risk=1:2.000001:0.5 does not reach 2.000001 from 1 in whole steps of 0.5"},
      {"risk=3:1:0.5", "--sweep risk=3:1:0.5 ends below its start"},
      {"risk=0:1:0.5",
       "--sweep risk: the start '0' is not a plain decimal above 0 and at most 100 with at most 15 decimals"},
      {"risk=1:101:1",
       "--sweep risk: the end '101' is not a plain decimal above 0 and at most 100 with at most 15 decimals"},
      {"risk=1:2:-1",
       "--sweep risk: the step '-1' is not a plain decimal above 0 and at most 100 with at most 15 decimals"},
      {"risk=1:2:1e-1",
       "--sweep risk: the step '1e-1' is not a plain decimal above 0 and at most 100 with at most 15 decimals"},
      {"risk=1:2", "--sweep risk takes FROM:TO:STEP or a list A,B,C, not '1:2'"},
      {"risk=0.0001:100:0.0001", "--sweep risk=0.0001:100:0.0001 has 1000000 values, more than the 10000 points a "
                                 "sweep may have"},
      {"risk=0.04:0.04:0.1", "--sweep risk=0.04:0.04:0.1 comes to the risk '0' at the step's decimals, not above 0"},
      {"risk=0.5,,2", "--sweep risk takes plain decimals above 0 and at most 100, such as 0.5 or 2.25, not ''"},
      {"risk=0.5, 1", "--sweep risk takes plain decimals above 0 and at most 100, such as 0.5 or 2.25, not ' 1'"},
  };
  for (const auto& [text, message] : cases) {
    try {
      static_cast<void>(ParseSweepAxis(text));
      // Reached only when the text was accepted; without it such a case would pass unnoticed.
      ADD_FAILURE() << text;
    } catch (const ESweepError& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
}

TEST(RiskSweepAxis, WritesTheRiskIntoThePercentRule) {
  TCallInputs inputs;
  // The rule has to exist before its Percent is read through the optional below.
  inputs.Rules.PercentRisk.emplace();
  const TSweepAxis axis = ParseSweepAxis("risk=0.5,2.25");
  axis.Apply(1, inputs);
  EXPECT_EQ(inputs.Rules.PercentRisk->Percent, 2.25);
  EXPECT_EQ(inputs.Sizing, TSizingMode::smNone);
}

}  // namespace
}  // namespace quorvan
