/*
 * Writes exact bytes to a real file in a temporary directory, lets TSettingsFile::LoadIntoFields
 * read them into a TTextFieldStore, and compares the seven texts that result. A table of contents
 * pins the reading rules: how lines are cut, which part of a line counts, and what a line without
 * a token gives. The single tests after it cover what a table of bytes cannot: the fields outside
 * the seven, paths that are no regular file, and the working directory. The store starts with
 * default texts, so a field the load left alone can be told from one it wrote.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <ostream>
#include <string>

#include "inputs/TextFieldStore.h"
#include "settings/SettingsFile.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::TTemporaryDirectory;
using testing::WriteBytes;
using TSevenTexts = std::array<std::string, 7>;
using namespace std::string_literals;

// In the order of TSettingsFile::kFields, as are all the expected texts below.
const TSevenTexts kDefaults = {"3000", "55", "50", "30", "25", "350", "10000"};

TSevenTexts StoredTexts(const TMainWindowView& view) {
  TSevenTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = view.GetText(TSettingsFile::kFields[i]);
  return texts;
}

struct TLoadCase {
  const char* Name;
  // A std::string and not a C string, because one case holds NUL bytes that would cut it short.
  std::string Content;
  TSevenTexts Expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TLoadCase& c, std::ostream* out) { *out << c.Name; }

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }
// The digits run in a cycle so that the place of a cut shows: of 100, the first 79 end in 8 and
// the remaining 21 begin with 9.
std::string Digits(std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + i % 10);
  return digits;
}

const std::string kDigits100 = Digits(100);
const std::string kLine79 = Repeat('7', 79);
// 78 characters with carriage returns between them: the returns do not count
// towards the 79 of one read.
const std::string kLine78WithReturns = [] {
  // 156 bytes in all: were the returns counted, the line would be cut in two and every later field
  // would shift.
  std::string line;
  for (int i = 0; i < 78; ++i) line += "9\r";
  return line;
}();

const TLoadCase kLoadCases[] = {
    {"CrLf", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", {"1", "2", "3", "4", "5", "6", "7"}},
    {"LineFeedsAlone", "1\n2\n3\n4\n5\n6\n7\n", {"1", "2", "3", "4", "5", "6", "7"}},
    {"NoFinalLineEnd", "1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5", "6", "7"}},
    {"ReturnInsideALineVanishes", "30\r00\r\n2\n3\n4\n5\n6\n7\n", {"3000", "2", "3", "4", "5", "6", "7"}},
    {"FirstTokenOnly", "  3000 USD\n\t55\tx\n3\n4\n5\n6\n7\n", {"3000", "55", "3", "4", "5", "6", "7"}},
    {"ThreeLinesCarryTheLast", "3000\n55\n50\n", {"3000", "55", "50", "50", "50", "50", "50"}},
    {"EmptySeventhLineRepeatsSixth", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n", {"1", "2", "3", "4", "5", "6", "6"}},
    {"BlankLinesCarry", "1\n \t\n3\n\v\f\n5\n6\n7\n", {"1", "1", "3", "3", "5", "6", "7"}},
    {"OverlongLineSplitsAt79",
     kDigits100 + "\n2\n3\n4\n5\n6\n7\n",
     {kDigits100.substr(0, 79), kDigits100.substr(79), "2", "3", "4", "5", "6"}},
    {"Line79GivesAnEmptyRead", kLine79 + "\n2\n3\n4\n5\n6\n7\n", {kLine79, kLine79, "2", "3", "4", "5", "6"}},
    {"ReturnsDoNotCount", kLine78WithReturns + "\n2\n3\n4\n5\n6\n7\n",
     {Repeat('9', 78), "2", "3", "4", "5", "6", "7"}},
    {"CtrlZEndsTheContent", "1\n2\n3\n4\n\x1a" "5\n6\n7\n", {"1", "2", "3", "4", "4", "4", "4"}},
    {"CtrlZInsideALine", "1\n2\n3\n4\n5\n6\n7\x1a" "8\n", {"1", "2", "3", "4", "5", "6", "7"}},
    {"NulEndsTheUsableText", "5\0" "9\n\0" "12\n3\n4\n5\n6\n7\n"s,
     {"5", "5", "3", "4", "5", "6", "7"}},
    {"AnyOtherByteIsToken", "abc\n-5\n5.0\n\x01\xff\n$1A\n+6\n0x7\n",
     {"abc", "-5", "5.0", "\x01\xff", "$1A", "+6", "0x7"}},
    {"EighthLineIgnored", "1\n2\n3\n4\n5\n6\n7\n8\n", {"1", "2", "3", "4", "5", "6", "7"}},
    // Before the first token a field keeps the text it has.
    {"EmptyFileKeepsEverything", "", kDefaults},
    {"WhiteSpaceOnlyKeepsEverything", " \r\n\t\n\n", kDefaults},
    {"CtrlZFirstKeepsEverything", "\x1a" "1\n2\n3\n4\n5\n6\n7\n", kDefaults},
    {"LeadingBlankLinesKeepTheirFields", "\n\n3\n4\n5\n6\n7\n", {"3000", "55", "3", "4", "5", "6", "7"}},
};

class SettingsFileLoad : public ::testing::TestWithParam<TLoadCase> {};

TEST_P(SettingsFileLoad, GivesTheFieldTexts) {
  const TTemporaryDirectory directory;
  WriteBytes(directory / "Quorvan.cfg", GetParam().Content);
  TTextFieldStore view;
  // True for the empty file as well: the result tells that a file was read, not that it changed a
  // field.
  EXPECT_TRUE(TSettingsFile(directory / "Quorvan.cfg").LoadIntoFields(view));
  EXPECT_EQ(StoredTexts(view), GetParam().Expected);
}

// GoogleTest builds test names from these, so each Name must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Contents, SettingsFileLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(SettingsFileLoadOnly, TouchesNothingButTheSevenFields) {
  const TTemporaryDirectory directory;
  // Ten lines, so that a load running on past the seventh would have values for three more fields.
  WriteBytes(directory / "Quorvan.cfg", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
  TTextFieldStore view;
  TSettingsFile(directory / "Quorvan.cfg").LoadIntoFields(view);
  EXPECT_EQ(view.GetText(TControl::PerLotEdit), "1000");
  EXPECT_EQ(view.GetText(TControl::SwitchEdit), "10000");
  EXPECT_EQ(view.GetText(TControl::MaxLotsEdit), "100");
}

TEST(SettingsFileLoadOnly, WithoutAFileOrFromAFolderOrADeviceTheFieldsKeepTheirTexts) {
  const TTemporaryDirectory directory;
  TTextFieldStore view;
  // Differs from the default, which tells a kept text from one reset to its default.
  view.SetText(TControl::DepositEdit, "777");
  EXPECT_FALSE(TSettingsFile(directory / "Quorvan.cfg").LoadIntoFields(view));
  EXPECT_FALSE(TSettingsFile(directory.Path()).LoadIntoFields(view));
  // Reads as empty just like an empty file, yet must give false: the kind of file decides, not its
  // content.
  EXPECT_FALSE(TSettingsFile("/dev/null").LoadIntoFields(view));
  TSevenTexts expected = kDefaults;
  expected[0] = "777";
  EXPECT_EQ(StoredTexts(view), expected);
}

TEST(SettingsFileLoadOnly, AFifoWithNothingWritingToItIsNotWaitedFor) {
  const TTemporaryDirectory directory;
  const std::filesystem::path fifo = directory / "Quorvan.cfg";
  // Opening a FIFO for reading normally blocks until some process opens it for writing, and none
  // does here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // In a child process, which the alarm ends should the load block.
  constexpr unsigned kAlarmSeconds = 30;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Expectations failing in the child would not reach the parent's test result, so the exit status
  // carries the verdict.
  if (child == 0) {
    ::alarm(kAlarmSeconds);
    TTextFieldStore view;
    const bool opened = TSettingsFile(fifo).LoadIntoFields(view);
    ::_exit(!opened && StoredTexts(view) == kDefaults ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // SIGALRM kills the child, which then has not exited by itself.
  ASSERT_TRUE(WIFEXITED(status)) << "the load blocked until the alarm";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the FIFO counted as a settings file";
}

TEST(SettingsFileLoadOnly, DefaultNameIsResolvedInTheWorkingDirectory) {
  const TTemporaryDirectory directory;
  WriteBytes(directory / "Quorvan.cfg", "11\n");
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back before anything is
  // checked and before the temporary directory goes.
  std::filesystem::current_path(directory.Path());
  TTextFieldStore view;
  TSettingsFile().LoadIntoFields(view);
  std::filesystem::current_path(previous);
  EXPECT_EQ(view.GetText(TControl::DepositEdit), "11");
  // The one line carries down to the seventh field.
  EXPECT_EQ(view.GetText(TControl::NumRunsEdit), "11");
}

}  // namespace
}  // namespace quorvan
