/*
 * Gathers field texts into a store, plays a simulation call on a scripted host, and builds a
 * report from the outcome kept in the fixture. The outcome member has to be filled first, because
 * the report is made from it.
 */
#include "tests/report/ReportFixtures.h"

#include "cli/ReportInput.h"
#include "cli/SimReport.h"
#include "study/SimulationCall.h"
#include "tests/simulation/ScriptedHost.h"

namespace quorvan::testing {

TTextFieldStore FieldsWith(const TFieldTexts& texts) {
  TTextFieldStore fields;
  for (const auto& [control, text] : texts) fields.SetText(control, text);
  return fields;
}

TRunReportFixture::TRunReportFixture(const TTextFieldStore& fields, TSizingMode mode, std::uint32_t seed,
                                     std::int32_t stopAfter, const TTextFieldStore* shown) {
  TCallInputs inputs;
  inputs.Fields = fields;
  inputs.Sizing = mode;
  inputs.Seed = seed;
  TCallWork work;
  work.Details = true;
  work.KeepRecords = true;
  work.EquityFan = true;
  TScriptedHost host({mode}, stopAfter);
  outcome_ = TSimulationCall(inputs, work).Run(host);
  // Swapping the fields only after the run changes the texts the report is given, while the
  // outcome, sizing and seed stay those of the run.
  if (shown != nullptr) inputs.Fields = *shown;
  report_ = MakeRunReport(MakeSimReport(inputs, outcome_, {}), outcome_, '.');
}

}  // namespace quorvan::testing
