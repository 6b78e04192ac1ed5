#include <gtest/gtest.h>

#include "cli/ConversionErrorLine.h"
#include "cli/ErrorLine.h"
#include "inputs/TextFieldStore.h"

namespace quorvan {
namespace {

TEST(ErrorLine, ErrorBoxTextOnOneLine) {
  EXPECT_EQ(ErrorLine("Floating point division by zero"), "Floating point division by zero.\n");
  EXPECT_EQ(ErrorLine("'5.0' is not a valid integer value"), "'5.0' is not a valid integer value.\n");
  EXPECT_EQ(ErrorLine("ends in a point."), "ends in a point.\n");
  EXPECT_EQ(ErrorLine("50%"), "50%\n");
  EXPECT_EQ(ErrorLine(""), "\n");
  // The "." rule looks at the message itself: a final tab keeps it bare.
  EXPECT_EQ(ErrorLine("'a\nb\x1b[0m\t"), "'a\\x0Ab\\x1B[0m\\x09\n");
  EXPECT_EQ(ErrorLine("'\x7f\xe9'"), "'\\x7F\xe9'\n");
}

TEST(ErrorLine, PrintableLineAddsNoPoint) {
  EXPECT_EQ(PrintableLine("quorvan-sim: --deposit needs a value"), "quorvan-sim: --deposit needs a value\n");
  EXPECT_EQ(PrintableLine("bad '\x1b[2J'"), "bad '\\x1B[2J'\n");
}

// The option named is the one whose text the conversion stopped at, which
// is the first failing field in conversion order, not on the command line.
TEST(ConversionErrorLine, NamesTheFirstFieldThatDoesNotConvert) {
  TTextFieldStore fields;
  fields.SetText(TControl::PercWinsEdit, "45.5");
  EXPECT_EQ(ConversionErrorLine(fields, "'45.5' is not a valid integer value"),
            "quorvan-sim: --perc-wins: '45.5' is not a valid integer value.\n");
  fields.SetText(TControl::NumRunsEdit, "1e4");
  EXPECT_EQ(ConversionErrorLine(fields, "'1e4' is not a valid integer value"),
            "quorvan-sim: --runs: '1e4' is not a valid integer value.\n");
  // A text that would drive the terminal stays escaped after the name.
  fields.SetText(TControl::NumRunsEdit, "\x1b[2J");
  EXPECT_EQ(ConversionErrorLine(fields, "'\x1b[2J' is not a valid integer value"),
            "quorvan-sim: --runs: '\\x1B[2J' is not a valid integer value.\n");
}

TEST(ConversionErrorLine, WithoutAFailingFieldTheErrorBoxTextAlone) {
  EXPECT_EQ(ConversionErrorLine(TTextFieldStore(), "'x' is not a valid integer value"),
            "'x' is not a valid integer value.\n");
}

}  // namespace
}  // namespace quorvan
