#pragma once
// A report made the way quorvan-sim makes it, in the test's own process,
// so that a test can show any text in the page: the fields converted, the
// runs played with a fixed seed, and the report filled from the same
// results.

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

}  // namespace quorvan::testing
