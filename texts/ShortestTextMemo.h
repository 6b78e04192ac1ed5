#pragma once
// ShortestChars (ShortestNumber.h) with the texts of recent values kept:
// the runs file writes a million drawdowns, and with one lot a trade most
// runs share theirs with an earlier run (some 49,000 distinct values in a
// million), so a text found once is copied after that instead of worked out
// again. The same characters in every case: an entry holds the text
// ShortestChars gave for exactly its value's bits. Where values seldom
// repeat (with lots that grow, half a million distinct drawdowns in a
// million runs) a table beyond the first caches costs more than it saves,
// so after its first 16384 values the memo stands aside unless one in five
// was found.

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "texts/ShortestNumber.h"

namespace quorvan {

class TShortestTextMemo {
public:
  // 2^bits entries of 32 bytes (512 KB for 14).
  explicit TShortestTextMemo(int bits = 14)
      : shift_(64 - bits), entries_(std::make_unique_for_overwrite<TEntry[]>(std::size_t{1} << bits)) {
    // Every entry starts as the value 0 with its text, so that any entry
    // found holds a true text.
    for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) entries_[i] = {0, {'0'}, 1};
  }

  // What ShortestChars(first, last, value) writes and returns.
  std::to_chars_result Write(char* first, char* last, double value) {
    if (!on_ || last - first < kLongest) return ShortestChars(first, last, value);
    if (++looked_ == kTrial) on_ = found_ * 5 >= kTrial;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Fibonacci hashing: the top bits of the product spread neighbouring
    // values over the table.
    TEntry& entry = entries_[(bits * 0x9E3779B97F4A7C15U) >> shift_];
    if (entry.Bits == bits) {
      ++found_;
      std::memcpy(first, entry.Text, kLongest);
      return {first + entry.Length, std::errc()};
    }
    const std::to_chars_result written = ShortestChars(first, last, value);
    const std::ptrdiff_t length = written.ptr - first;
    // The longest texts (24 characters: "-1.2345678901234567e-308") are not
    // kept.
    if (written.ec == std::errc() && length < kLongest) {
      entry.Bits = bits;
      std::memcpy(entry.Text, first, static_cast<std::size_t>(length));
      entry.Length = static_cast<std::uint8_t>(length);
    }
    return written;
  }

private:
  static constexpr std::ptrdiff_t kLongest = 23;
  static constexpr std::int64_t kTrial = 16384;

  struct TEntry {
    std::uint64_t Bits;
    char Text[kLongest];
    std::uint8_t Length;
  };

  int shift_;
  std::unique_ptr<TEntry[]> entries_;
  bool on_ = true;
  std::int64_t looked_ = 0;
  std::int64_t found_ = 0;
};

}  // namespace quorvan
