#include "cli/RunFiles.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "cli/OutputFile.h"

namespace quorvan {
namespace {

// One CSV line built in place, field by field.
class TCsvLine {
public:
  template <typename Number>
  TCsvLine& Field(Number value) {
    if (length_ > 0) text_[length_++] = ',';
    const auto [end, error] = std::to_chars(text_.data() + length_, text_.data() + text_.size(), value);
    // Six fields of at most 24 characters each always fit.
    if (error == std::errc()) length_ = static_cast<std::size_t>(end - text_.data());
    return *this;
  }
  [[nodiscard]] std::string_view Ended() {
    text_[length_++] = '\n';
    return {text_.data(), length_};
  }

private:
  std::array<char, 160> text_{};
  std::size_t length_ = 0;
};

}  // namespace

void WriteRunsCsv(const std::filesystem::path& file, std::span<const TRunRecord> records, bool withGoal) {
  TOutputFile out(file);
  out.Write(withGoal ? "run,ending_balance,ruined,trades,max_drawdown_percent,goal_trade\n"
                     : "run,ending_balance,ruined,trades,max_drawdown_percent\n");
  std::int64_t run = 0;
  for (const TRunRecord& record : records) {
    TCsvLine line;
    line.Field(run++).Field(record.EndingBalance).Field(record.Ruined ? 1 : 0).Field(record.Trades);
    line.Field(100.0 * record.MaxDrawdown);
    if (withGoal) line.Field(record.GoalTrade);
    out.Write(line.Ended());
  }
  out.Close();
}

void WriteRuinCurveCsv(const std::filesystem::path& file, const TRuinCurve& curve) {
  TOutputFile out(file);
  out.Write("trade,ruined_percent\n");
  curve.ForEachPoint([&out](std::int32_t trade, double percent) {
    TCsvLine line;
    line.Field(trade).Field(percent);
    out.Write(line.Ended());
  });
  out.Close();
}

void WriteBandsCsv(const std::filesystem::path& file, std::span<const TEquityBand> bands) {
  TOutputFile out(file);
  out.Write("trade,p5,p25,p50,p75,p95\n");
  for (const TEquityBand& band : bands) {
    TCsvLine line;
    line.Field(band.Trade).Field(band.P5).Field(band.P25).Field(band.P50).Field(band.P75).Field(band.P95);
    out.Write(line.Ended());
  }
  out.Close();
}

void WriteTextFile(const std::filesystem::path& file, std::string_view text) {
  TOutputFile out(file);
  out.Write(text);
  out.Close();
}

}  // namespace quorvan
