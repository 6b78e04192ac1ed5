#include "cli/RunFiles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "cli/OutputFile.h"
#include "texts/ShortestNumber.h"
#include "texts/ShortestTextMemo.h"

namespace quorvan {
namespace {

// CSV lines built in place, field by field, many at a time, and handed to
// the file in blocks: a million short lines then cost a few dozen writes and
// no copy of each line. A full block is larger than TOutputFile's own buffer
// (1 MB), which then hands it to the file as it is instead of copying it.
class TCsvLines {
public:
  explicit TCsvLines(TOutputFile& out) : out_(out) {}
  TCsvLines(const TCsvLines&) = delete;
  TCsvLines& operator=(const TCsvLines&) = delete;
  ~TCsvLines() = default;

  template <typename Number>
  TCsvLines& Field(Number value) {
    if (length_ > lineStart_) text_[length_++] = ',';
    char* const end = text_.data() + text_.size();
    std::to_chars_result written{};
    if constexpr (std::is_same_v<Number, double>) {
      written = ShortestChars(text_.data() + length_, end, value);
    } else {
      written = std::to_chars(text_.data() + length_, end, value);
    }
    // A line of six fields of at most 24 characters each always fits.
    if (written.ec == std::errc()) length_ = static_cast<std::size_t>(written.ptr - text_.data());
    return *this;
  }
  // A number whose text `memo` may have kept.
  TCsvLines& Field(double value, TShortestTextMemo& memo) {
    if (length_ > lineStart_) text_[length_++] = ',';
    const std::to_chars_result written = memo.Write(text_.data() + length_, text_.data() + text_.size(), value);
    if (written.ec == std::errc()) length_ = static_cast<std::size_t>(written.ptr - text_.data());
    return *this;
  }
  // A field already written, of at most 24 characters.
  TCsvLines& Text(std::string_view text) {
    if (length_ > lineStart_) text_[length_++] = ',';
    text.copy(text_.data() + length_, text.size());
    length_ += text.size();
    return *this;
  }
  void EndLine() {
    text_[length_++] = '\n';
    if (length_ > text_.size() - kLongestLine) Hand();
    lineStart_ = length_;
  }
  // Hands the lines still held to the file; due before the file is closed.
  void Hand() {
    out_.Write(std::string_view(text_.data(), length_));
    length_ = 0;
    lineStart_ = 0;
  }

private:
  static constexpr std::size_t kLongestLine = 160;

  TOutputFile& out_;
  std::array<char, (std::size_t{1} << 20) + 4096> text_;
  std::size_t length_ = 0;
  std::size_t lineStart_ = 0;
};

// The numbers 0, 1, 2, ... as text, counted up in place: a carry through
// the nines it ends in instead of a conversion each time.
class TCountText {
public:
  [[nodiscard]] std::string_view Text() const {
    return {digits_.data() + first_, digits_.size() - first_};
  }
  void Next() {
    std::size_t at = digits_.size();
    while (at > first_ && digits_[at - 1] == '9') digits_[--at] = '0';
    if (at == first_) {
      digits_[--first_] = '1';
    } else {
      ++digits_[at - 1];
    }
  }

private:
  // Room for every count below 10^19.
  std::array<char, 20> digits_ = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                                  '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  std::size_t first_ = 19;
};

}  // namespace

void WriteRunsCsv(const std::filesystem::path& file, std::span<const TRunRecord> records, bool withGoal) {
  TOutputFile out(file);
  out.Write(withGoal ? "run,ending_balance,ruined,trades,max_drawdown_percent,goal_trade\n"
                     : "run,ending_balance,ruined,trades,max_drawdown_percent\n");
  const auto lines = std::make_unique<TCsvLines>(out);
  TCountText run;
  // Drawdowns repeat, above all with one lot a trade; a table of about as
  // many entries as runs, at most 16384 (512 KB, within the second cache
  // beside the lines and records streaming through).
  TShortestTextMemo drawdowns(std::clamp(static_cast<int>(std::bit_width(records.size())), 8, 14));
  for (const TRunRecord& record : records) {
    lines->Text(run.Text()).Field(record.EndingBalance).Text(record.Ruined ? "1" : "0").Field(record.Trades);
    run.Next();
    lines->Field(100.0 * record.MaxDrawdown, drawdowns);
    if (withGoal) lines->Field(record.GoalTrade);
    lines->EndLine();
  }
  lines->Hand();
  out.Close();
}

void WriteRuinCurveCsv(const std::filesystem::path& file, const TRuinCurve& curve) {
  TOutputFile out(file);
  out.Write("trade,ruined_percent\n");
  const auto lines = std::make_unique<TCsvLines>(out);
  curve.ForEachPoint([&lines](std::int32_t trade, double percent) {
    lines->Field(trade).Field(percent);
    lines->EndLine();
  });
  lines->Hand();
  out.Close();
}

void WriteBandsCsv(const std::filesystem::path& file, std::span<const TEquityBand> bands) {
  TOutputFile out(file);
  out.Write("trade,p5,p25,p50,p75,p95\n");
  const auto lines = std::make_unique<TCsvLines>(out);
  for (const TEquityBand& band : bands) {
    lines->Field(band.Trade).Field(band.P5).Field(band.P25).Field(band.P50).Field(band.P75).Field(band.P95);
    lines->EndLine();
  }
  lines->Hand();
  out.Close();
}

void WriteTextFile(const std::filesystem::path& file, std::string_view text) {
  TOutputFile out(file);
  out.Write(text);
  out.Close();
}

}  // namespace quorvan
