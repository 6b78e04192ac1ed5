/*
 * Stores amounts as integer ticks at one shared number of decimals, which grows but never shrinks.
 * Add works out the decimals an amount needs, has ScaleTo raise the earlier ticks when that is
 * more, then appends; Take moves the list out, so it comes last.
 */
#include "tradelist/TradeTicks.h"

#include <utility>

namespace quorvan {
namespace {

constexpr std::int32_t kReadDecimals = kMaxTradeListDecimals;

std::int64_t Power10(std::int32_t exponent) {
  std::int64_t power = 1;
  for (std::int32_t i = 0; i < exponent; ++i) power *= 10;
  return power;
}

}  // namespace

void TTradeTicks::Add(TInt128 millionths) {
  ++count_;
  anyNonZero_ = anyNonZero_ || millionths != 0;
  std::int32_t needed = kReadDecimals;
  // Zero needs no decimals: its remainder stays 0 until needed runs out.
  for (TInt128 rest = millionths; needed > 0 && rest % 10 == 0; rest /= 10) --needed;
  if (needed > decimals_) ScaleTo(needed);
  if (tooFarApart_) return;
  const TInt128 ticks = millionths / Power10(kReadDecimals - decimals_);
  if (ticks > kMaxTradeTicks || ticks < -kMaxTradeTicks) return GiveUp();
  ticks_.push_back(static_cast<std::int64_t>(ticks));
}

TTradeList TTradeTicks::Take() {
  ticks_.shrink_to_fit();
  return TTradeList{std::move(ticks_), decimals_};
}

void TTradeTicks::ScaleTo(std::int32_t decimals) {
  const std::int64_t factor = Power10(decimals - decimals_);
  decimals_ = decimals;
  if (tooFarApart_) return;
  // Dividing the limit first keeps the product from overflowing. Going from 1 to 3 decimals,
  // factor 100 turns 15 ticks into 1500.
  const std::int64_t largest = kMaxTradeTicks / factor;
  for (std::int64_t& ticks : ticks_) {
    if (ticks > largest || ticks < -largest) return GiveUp();
    ticks *= factor;
  }
}

void TTradeTicks::GiveUp() {
  tooFarApart_ = true;
  ticks_ = {};
}

}  // namespace quorvan
