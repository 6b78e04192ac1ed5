// FormatPercent1 and FormatGeneral against the C library's own printf, on
// doubles from raw bits, on long doubles rounded to double, and on the values
// of the result formulas for random operands.
//
// Where the two must agree:
// - FormatPercent1 is "%.1f%%" for every value below 1e19 in magnitude. From
//   1e19 on it may also keep only the first 19 or 20 significant digits and
//   write zeros after them.
// - FormatGeneral has the digits and the layout of "%.15G" (the exponent
//   written without "+" and leading zeros, the decimal mark replaced; an
//   infinity and a NaN named as "%.15G" names them), except for zero, which
//   is "0" whatever its sign. Its digits are rounded twice, first to 18
//   significant digits and then half up on the 16th, so it agrees with
//   "%.15G" only where the 18-digit string ("%.17e") does not end in 500.
//   There it must agree with "%.15LG" of that string ending in 501.
// - A profit per trade below 1e15 whose exact value has at most 15
//   significant digits is written as exactly that decimal number.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "simulation/DerivedResults.h"
#include "simulation/Exception.h"
#include "simulation/ExtendedArithmetic.h"
#include "simulation/NumberTexts.h"

namespace quorvan::fuzz {
namespace {

// The input's bytes read one value after another; missing bytes read as 0.
class TByteReader {
public:
  TByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  template <typename T, std::size_t Bytes = sizeof(T)>
  T Next() {
    std::array<std::uint8_t, sizeof(T)> bytes{};
    for (std::size_t i = 0; i < Bytes && position_ < size_; ++i) bytes[i] = data_[position_++];
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

std::string Percent1ByPrintf(double value) {
  std::array<char, 400> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.1f%%", value);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string ScientificByPrintf(double magnitude) {
  std::array<char, 40> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.17e", magnitude);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string GeneralByPrintf(long double value) {
  std::array<char, 40> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.15LG", value);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// "%.15G" text in the program's layout: "E+15" becomes "E15", "E-05" becomes
// "E-5", and the decimal mark is the given separator.
std::string InProgramLayout(std::string printed, char separator) {
  const std::size_t ePos = printed.find('E');
  std::string exponent;
  if (ePos != std::string::npos) {
    std::string_view digits = std::string_view(printed).substr(ePos + 1);
    const bool negative = digits.front() == '-';
    digits.remove_prefix(1);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    exponent = "E" + std::string(negative ? "-" : "") + std::string(digits);
    printed.erase(ePos);
  }
  const std::size_t point = printed.find('.');
  if (point != std::string::npos) printed[point] = separator;
  return printed + exponent;
}

// From 1e19 on: the printf text, or the same with every digit after the 20th
// significant one written as 0 (the 20th itself may differ).
bool KeepsLeadingDigits(const std::string& text, const std::string& printed) {
  if (text.size() != printed.size()) return false;
  int significant = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = printed[i];
    if (c < '0' || c > '9') {
      if (text[i] != c) return false;
      continue;
    }
    ++significant;
    if (significant <= 19 ? text[i] != c : significant > 20 && text[i] != '0') return false;
  }
  return true;
}

void CheckPercent1(double value) {
  const std::string text = FormatPercent1(value);
  const std::string printed = Percent1ByPrintf(value);
  if (!std::isfinite(value) || std::fabs(value) < 1e19) {
    Require(text == printed, "FormatPercent1 is %.1f%%", text + " instead of " + printed);
  } else {
    Require(text == printed || KeepsLeadingDigits(text, printed), "FormatPercent1 keeps the leading digits",
            text + " beside " + printed);
  }
}

void CheckGeneral(double value, char separator) {
  const std::string text = FormatGeneral(value, separator);
  if (value == 0.0) {
    Require(text == "0", "FormatGeneral of a zero is 0", text);
    return;
  }
  std::string scientific = ScientificByPrintf(std::fabs(value));
  std::string printed;
  if (!std::isfinite(value) || scientific.compare(16, 3, "500") != 0) {
    printed = GeneralByPrintf(static_cast<long double>(value));
  } else {
    // The 16th digit rounds up even where the exact value lies just below
    // the half: printf must see it just above.
    scientific[18] = '1';
    const long double rounded = std::strtold(scientific.c_str(), nullptr);
    printed = GeneralByPrintf(std::signbit(value) ? -rounded : rounded);
  }
  const std::string expected = InProgramLayout(printed, separator);
  Require(text == expected, "FormatGeneral has the digits of %.15G", text + " instead of " + expected);
}

void CheckBoth(double value, char separator) {
  CheckPercent1(value);
  CheckGeneral(value, separator);
}

// The profit per trade's exact value, hundredths in a 64-bit integer, when
// the formula's integer part fits.
bool ExactProfitHundredths(const TSimulationParams& params, std::int64_t& hundredths) {
  const std::int64_t wins = std::int64_t{params.PercWins} * params.AvgProfit;
  const std::int64_t losses = (100 - std::int64_t{params.PercWins}) * params.AvgLoss;
  return !__builtin_sub_overflow(wins, losses, &hundredths);
}

void CheckProfitPerTrade(const TSimulationParams& params, char separator) {
  const double profit = ProfitPerTrade(params);
  CheckBoth(profit, separator);

  std::int64_t hundredths = 0;
  if (!ExactProfitHundredths(params, hundredths)) return;
  const std::uint64_t magnitude =
      hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths) : static_cast<std::uint64_t>(hundredths);
  if (magnitude >= 100000000000000000ULL) return;  // 1e15 and more
  const std::string digits = std::to_string(magnitude);
  const std::size_t first = digits.find_first_not_of('0');
  const std::size_t last = digits.find_last_not_of('0');
  if (first != std::string::npos && last - first + 1 > 15) return;

  std::string expected = "0";
  if (magnitude != 0) {
    std::string fraction = std::to_string(100 + magnitude % 100).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    expected = (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100);
    if (!fraction.empty()) expected += separator + fraction;
  }
  const std::string text = FormatGeneral(profit, separator);
  Require(text == expected, "a profit of at most 15 digits is written exactly", text + " instead of " + expected);
}

void CheckResultFormulas(TByteReader& input) {
  TSimulationResult result;
  result.RuinedRuns = input.Next<std::int32_t>();
  result.RunsCompleted = input.Next<std::int32_t>();
  result.BalanceSum = input.Next<double>();
  TSimulationParams params;
  params.Deposit = input.Next<std::int32_t>();
  // A division by zero or an overflow is reported as an error before any
  // text is formed.
  try {
    CheckPercent1(RiskOfRuin(result));
  } catch (const EMathError&) {
  }
  try {
    CheckPercent1(ReturnPercent(result, params));
  } catch (const EMathError&) {
  }
}

}  // namespace
}  // namespace quorvan::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quorvan::SetUpFloatingPointEnvironment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvan;
  using namespace quorvan::fuzz;
  TByteReader input(data, size);
  const auto mode = input.Next<std::uint8_t>();
  const auto separator = input.Next<char>();
  switch (mode % 4) {
    case 0:
      CheckBoth(input.Next<double>(), separator);
      break;
    case 1:
      // Only the 80 bits of the x87 format carry the value.
      CheckBoth(static_cast<double>(input.Next<long double, 10>()), separator);
      break;
    case 2: {
      TSimulationParams params;
      params.PercWins = input.Next<std::int32_t>();
      params.AvgProfit = input.Next<std::int32_t>();
      params.AvgLoss = input.Next<std::int32_t>();
      CheckProfitPerTrade(params, separator);
      break;
    }
    case 3:
      CheckResultFormulas(input);
      break;
  }
  return 0;
}
