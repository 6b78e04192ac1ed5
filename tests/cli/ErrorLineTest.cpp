#include <gtest/gtest.h>

#include "cli/ErrorLine.h"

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

}  // namespace
}  // namespace quorvan
