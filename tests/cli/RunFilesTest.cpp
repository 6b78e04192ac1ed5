// The runs file against the same lines written the plain way, field by
// field with std::to_chars: over runs enough to fill more than one of its
// blocks, with run numbers that carry through every count of nines.

#include "cli/RunFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

void AddField(std::string& line, auto value) {
  if (!line.empty() && line.back() != '\n') line += ',';
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  line.append(text, written.ptr);
}

std::string PlainRunsCsv(const std::vector<TRunRecord>& records, bool withGoal) {
  std::string text = withGoal ? "run,ending_balance,ruined,trades,max_drawdown_percent,goal_trade\n"
                              : "run,ending_balance,ruined,trades,max_drawdown_percent\n";
  for (std::size_t run = 0; run < records.size(); ++run) {
    const TRunRecord& record = records[run];
    AddField(text, static_cast<std::int64_t>(run));
    AddField(text, record.EndingBalance);
    AddField(text, record.Ruined ? 1 : 0);
    AddField(text, record.Trades);
    AddField(text, 100.0 * record.MaxDrawdown);
    if (withGoal) AddField(text, record.GoalTrade);
    text += '\n';
  }
  return text;
}

TEST(RunsCsv, IsWhatPlainConversionsWrite) {
  std::mt19937_64 random(3);
  // Whole and fractional balances, drawdowns of every size, 0 among them.
  std::vector<TRunRecord> records(123457);
  for (TRunRecord& record : records) {
    record.Ruined = random() % 4 == 0;
    record.EndingBalance = random() % 3 == 0 ? static_cast<double>(random() % 2000000) / 100.0
                                             : static_cast<double>(random() % 200000) - 1000.0;
    // Drawdowns that repeat, as with one lot a trade, and ones that do not.
    record.MaxDrawdown = random() % 10 == 0 ? 0.0
                         : random() % 2 == 0
                             ? static_cast<double>(random() % 300) / static_cast<double>(9000 + random() % 40)
                             : static_cast<double>(random() % 100000) / static_cast<double>(1 + random() % 100000);
    record.Trades = static_cast<std::int32_t>(random() % 1000);
    record.GoalTrade = random() % 2 == 0 ? 0 : static_cast<std::int32_t>(random() % 1000);
  }
  const testing::TTemporaryDirectory directory;
  const std::filesystem::path file = directory / "runs.csv";
  for (const bool withGoal : {false, true}) {
    WriteRunsCsv(file, records, withGoal);
    const std::string written = testing::ReadBytes(file);
    const std::string plain = PlainRunsCsv(records, withGoal);
    ASSERT_EQ(written.size(), plain.size()) << "with goal: " << withGoal;
    EXPECT_TRUE(written == plain) << "with goal: " << withGoal << ", first difference at byte "
                                  << std::distance(written.begin(),
                                                   std::mismatch(written.begin(), written.end(), plain.begin()).first);
  }
}

}  // namespace
}  // namespace quorvan
