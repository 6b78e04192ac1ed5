/*
 * Holds the table of inputs against what must agree with it: the defaults of TSimulationParams,
 * its own rows among each other, and the option table in the README. The README is read as text
 * from QUORVAN_README_PATH and its input rows are compared whole and in table order, so a changed
 * label or default fails here until both sides match.
 */
#include "inputs/InputTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inputs/InputFields.h"
#include "inputs/TextFieldStore.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

TEST(InputTable, TheDefaultTextsConvertIntoTheParametersDefaults) {
  // TSimulationParams sits below the table and keeps its own defaults for
  // the engine's callers; they must be the window's.
  EXPECT_EQ(ConvertInputFields(TTextFieldStore()), TSimulationParams());
}

TEST(InputTable, EachInputHasItsOwnFieldParameterAndOption) {
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    for (std::size_t j = i + 1; j < kInputs.size(); ++j) {
      EXPECT_NE(kInputs[i].Control, kInputs[j].Control) << kInputs[i].OptionName;
      EXPECT_NE(kInputs[i].Parameter, kInputs[j].Parameter) << kInputs[i].OptionName;
      EXPECT_NE(kInputs[i].OptionName, kInputs[j].OptionName) << kInputs[i].OptionName;
    }
  }
}

std::vector<std::string> ReadmeOptionRows() {
  std::ifstream readme(QUORVAN_README_PATH);
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(readme, line)) {
    if (line.starts_with("| `--")) rows.push_back(line);
  }
  return rows;
}

TEST(InputTable, TheReadmeOptionTableListsTheInputsAsTheTableHasThem) {
  const std::vector<std::string> rows = ReadmeOptionRows();
  // Must stop the test on a mismatch, as the loop indexes rows by input and the last check takes
  // rows.back().
  ASSERT_EQ(rows.size(), kInputs.size() + 1) << "the ten inputs and --sizing";
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    const TInput& input = kInputs[i];
    EXPECT_EQ(rows[i], "| `--" + std::string(input.OptionName) + "` | " + std::string(input.Label) + " | " +
                           std::string(input.DefaultText) + " |");
  }
  // The sizing row lists every mode by the name --sizing takes.
  std::string choices;
  for (std::size_t i = 0; i < kSizingModes.size(); ++i) {
    // The last name is joined by " or " and the ones between by a comma: three modes A, B, C give
    // "A, B or C".
    if (i > 0) choices += i + 1 < kSizingModes.size() ? ", " : " or ";
    choices += SizingRule(kSizingModes[i]).Name;
  }
  EXPECT_TRUE(rows.back().starts_with("| `--sizing` | " + choices + " | ")) << rows.back();
}

}  // namespace
}  // namespace quorvan
