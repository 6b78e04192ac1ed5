#pragma once
// The outcomes of consecutive trades, one bit each (1 = the trade wins):
// trade t at bit t % 64 of word t / 64, so that byte t / 8 holds trades t to
// t + 7 for t a multiple of 8 on a little-endian target. Whoever hands one
// out keeps a word readable beyond the last trade, so that Window may read
// past it.

#include <bit>
#include <cstdint>
#include <cstring>

namespace quorvan {

static_assert(std::endian::native == std::endian::little, "the outcome bits are read a byte at a time");

class TOutcomeBits {
public:
  constexpr explicit TOutcomeBits(const std::uint64_t* words) : words_(words) {}

  [[nodiscard]] bool Win(std::int32_t t) const {
    return ((words_[static_cast<std::uint32_t>(t) / 64U] >> (static_cast<std::uint32_t>(t) % 64U)) & 1U) != 0;
  }

  // Trades t to t + 56 as bits 0 to 56, for any t; the bits above hold later
  // trades or anything.
  [[nodiscard]] std::uint64_t Window(std::int32_t t) const {
    std::uint64_t word = 0;
    std::memcpy(&word, Bytes() + static_cast<std::uint32_t>(t) / 8U, sizeof word);
    return word >> (static_cast<std::uint32_t>(t) % 8U);
  }

  // Trades t to t + count − 1 moved to start at bit 0 of `words`, which
  // holds at least (count + 63) / 64 + 1 words (the last beyond the last
  // trade). Every trade copied must be one this holds.
  void CopyTo(std::int32_t t, std::int32_t count, std::uint64_t* words) const {
    const std::uint32_t first = static_cast<std::uint32_t>(t) / 64U;
    const std::uint32_t shift = static_cast<std::uint32_t>(t) % 64U;
    const std::uint32_t whole = (static_cast<std::uint32_t>(count) + 63U) / 64U;
    if (shift == 0) {
      std::memcpy(words, words_ + first, (whole + 1U) * sizeof(std::uint64_t));
      return;
    }
    for (std::uint32_t i = 0; i < whole; ++i) {
      words[i] = (words_[first + i] >> shift) | (words_[first + i + 1] << (64U - shift));
    }
    words[whole] = words_[first + whole] >> shift;
  }

  [[nodiscard]] const std::uint64_t* Words() const { return words_; }

private:
  [[nodiscard]] const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(words_); }

  const std::uint64_t* words_;
};

}  // namespace quorvan
