#pragma once
// Reports made the way quorvan-sim makes them, in the test's own process:
// the fields converted, the runs played with a fixed seed, and the report
// filled from the same results. Also sweeps, one point at a time, for the
// sweep page.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "inputs/MainWindowView.h"
#include "inputs/TextFieldStore.h"
#include "report/ReportData.h"
#include "simulation/SimulationParams.h"
#include "study/SimulationCall.h"

namespace quorvan::testing {

// Field texts over the window's defaults.
using TFieldTexts = std::vector<std::pair<TControl, std::string>>;

[[nodiscard]] TTextFieldStore FieldsWith(const TFieldTexts& texts);

class TRunReportFixture {
public:
  // The runs of `fields` converted; the report shows the texts of `shown`
  // (by default the same fields), so that a test can put any text before
  // the page. A stop after `stopAfter` runs (none when it is negative).
  TRunReportFixture(const TTextFieldStore& fields, TSizingMode mode, std::uint32_t seed, std::int32_t stopAfter = -1,
                    const TTextFieldStore* shown = nullptr);
  // The report points into the outcome's records.
  TRunReportFixture(const TRunReportFixture&) = delete;
  TRunReportFixture& operator=(const TRunReportFixture&) = delete;

  [[nodiscard]] const TRunReport& Report() const { return report_; }

private:
  TCallOutcome outcome_;
  TRunReport report_;
};

// A sweep over `parameters` (labels): each point holds the texts of its
// swept fields, put over `common`, and its figures from a run with `mode`
// and `seed`, or its error text where the fields fail to convert or the run
// faults, as the window would show it.
[[nodiscard]] TSweepReport SweepFixture(const std::vector<std::string>& parameters,
                                        const std::vector<TFieldTexts>& points, const TFieldTexts& common,
                                        TSizingMode mode, std::uint32_t seed);

}  // namespace quorvan::testing
