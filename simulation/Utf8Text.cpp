#include "simulation/Utf8Text.h"

namespace quorvan {
namespace {

bool IsWithin(std::string_view text, std::size_t at, unsigned low, unsigned high) {
  if (at >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= low && byte <= high;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return 1;
  // The second byte's range is what rules out overlong forms, surrogates
  // and code points past U+10FFFF; every later byte is 80..BF.
  unsigned secondLow = 0x80;
  unsigned secondHigh = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return 0;
  }
  if (!IsWithin(text, 1, secondLow, secondHigh)) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if (!IsWithin(text, at, 0x80, 0xBF)) return 0;
  }
  return length;
}

}  // namespace quorvan
