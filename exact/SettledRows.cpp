#include "exact/SettledRows.h"

#include <algorithm>

#include "exact/WholeDivision.h"

namespace quorvan {

TSettledRows::TSettledRows(std::int64_t spread, std::int64_t fall, std::int64_t zoneDrop, std::int64_t peaks)
    : spread_(spread), fall_(fall), zoneDrop_(zoneDrop), zoneCells_(spread > 0 ? zoneDrop / spread : 0),
      zoneRest_(spread > 0 ? zoneDrop % spread : 0),
      enabled_(spread > 1 && spread <= kMostSpread && fall > 0 && fall < spread && zoneDrop > 0 && peaks > 0) {
  if (!enabled_) return;
  below_.assign(static_cast<std::size_t>(spread_ * kKinds * (spread_ + 1)), 0);
  lagging_.resize(static_cast<std::size_t>(spread_));
  laggingZone_.resize(static_cast<std::size_t>(spread_));
  safe_.resize(static_cast<std::size_t>(peaks));
  bottom_.resize(static_cast<std::size_t>(peaks));
  inZone_.resize(static_cast<std::size_t>(peaks));
}

void TSettledRows::Join(std::vector<TClassSums>& sums, std::int64_t& bottoms, std::int64_t peak,
                        std::int64_t bottom, std::int64_t sign) const {
  TClassSums& inClass = sums[static_cast<std::size_t>(peak % spread_)];
  inClass.Rows += sign;
  inClass.Peaks += sign * peak;
  bottoms += sign * bottom;
}

void TSettledRows::Add(std::int64_t peak, std::int64_t safeDrop, std::int64_t bottom, std::int64_t trade) {
  const std::int64_t drop = peak + trade * fall_;
  if (CeilDivide(drop - safeDrop, spread_) >= bottom) {
    AddFull(peak, safeDrop);
    return;
  }
  const auto at = static_cast<std::size_t>(peak);
  safe_[at] = safeDrop;
  bottom_[at] = bottom;
  Join(lagging_, laggingBottoms_, peak, bottom, 1);
  ++laggingRows_;
  // Full from the first trade t with peak + t × m − S > (L − 1) × s.
  const std::int64_t fullAt = FloorDivide((bottom - 1) * spread_ + safeDrop - peak, fall_) + 1;
  Schedule(fullAt, peak);
  // The zone holds cells from the first t with peak + t × m − Z ≥ L × s.
  const std::int64_t zoneAt = CeilDivide(bottom * spread_ + zoneDrop_ - peak, fall_);
  inZone_[at] = zoneAt <= trade;
  if (inZone_[at]) {
    Join(laggingZone_, laggingZoneBottoms_, peak, bottom, 1);
    ++laggingZoneRows_;
  } else if (zoneAt < fullAt) {
    Schedule(zoneAt, -1 - peak);
  }
}

void TSettledRows::AddFull(std::int64_t peak, std::int64_t safeDrop) {
  const std::int64_t a = safeDrop / spread_;
  const std::int64_t c = safeDrop % spread_;
  const std::int64_t overZone = a - zoneCells_;
  const int kind = overZone < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(overZone, 2)) + 1;
  for (std::int64_t r = c + 1; r <= spread_; ++r) ++below_[At(peak % spread_, kind, r)];
  ++full_;
  widths_ += a + 1;
  if (kind == kKinds - 1) zoneWidths_ += overZone + 1;
}

void TSettledRows::Schedule(std::int64_t trade, std::int64_t key) {
  if (trade >= kNearTrades) {
    later_.push({trade, key});
    return;
  }
  const auto at = static_cast<std::size_t>(trade);
  if (at >= due_.size()) due_.resize(at + 1);
  due_[at].push_back(key);
}

void TSettledRows::Happen(std::int64_t key) {
  const std::int64_t peak = key >= 0 ? key : -1 - key;
  const auto at = static_cast<std::size_t>(peak);
  if (key < 0) {
    // Its zone holds cells from now on (it is still lagging: the event was
    // kept only if it comes before the row turns full).
    inZone_[at] = true;
    Join(laggingZone_, laggingZoneBottoms_, peak, bottom_[at], 1);
    ++laggingZoneRows_;
    return;
  }
  Join(lagging_, laggingBottoms_, peak, bottom_[at], -1);
  --laggingRows_;
  if (inZone_[at]) {
    Join(laggingZone_, laggingZoneBottoms_, peak, bottom_[at], -1);
    --laggingZoneRows_;
  }
  AddFull(peak, safe_[at]);
}

TSettledRows::TCounts TSettledRows::After(std::int64_t trade, bool zone) {
  TCounts counts;
  if (!enabled_) return counts;
  if (trade < static_cast<std::int64_t>(due_.size())) {
    // Emptied as it is taken, so that its memory goes back at once. A
    // row's zone event falls due at an earlier trade than its full one.
    std::vector<std::int64_t> now;
    now.swap(due_[static_cast<std::size_t>(trade)]);
    for (const std::int64_t key : now) Happen(key);
  }
  while (!later_.empty() && later_.top().first <= trade) {
    const std::int64_t key = later_.top().second;
    later_.pop();
    Happen(key);
  }
  if (full_ + laggingRows_ == 0) return counts;
  counts.Live = widths_ + laggingRows_ - laggingBottoms_;
  counts.Rows = full_ + laggingRows_;
  counts.ZoneLive = zone ? zoneWidths_ + laggingZoneRows_ - laggingZoneBottoms_ : 0;
  counts.ZoneRows = zone ? laggingZoneRows_ : 0;
  const std::int64_t fallen = trade * fall_;
  // The lagging rows' floors summed over every class at once: each class's
  // sum of x − r is a multiple of s, so one division gives the same.
  std::int64_t laggingTops = 0;
  std::int64_t laggingZoneTops = 0;
  std::int64_t r = fallen % spread_;  // of class 0, then one more a class
  std::int64_t zoneR = (r - zoneRest_ + spread_) % spread_;  // of x − Z
  for (std::int64_t peakClass = 0; peakClass < spread_; ++peakClass) {
    const auto at = static_cast<std::size_t>(peakClass);
    const TClassSums& lag = lagging_[at];
    laggingTops += lag.Peaks + lag.Rows * (fallen - r);
    std::int64_t inClass = lag.Rows;
    std::int64_t below[kKinds];
    std::int64_t all[kKinds];
    for (int kind = 0; kind < kKinds; ++kind) {
      below[kind] = below_[At(peakClass, kind, r)];
      all[kind] = below_[At(peakClass, kind, spread_)];
      inClass += all[kind];
      counts.Live -= below[kind];  // [r > c]
    }
    if (r >= fall_) counts.Moves += inClass;
    if (zone) {
      const TClassSums& lagZone = laggingZone_[at];
      if (lagZone.Rows != 0) laggingZoneTops += lagZone.Peaks + lagZone.Rows * (fallen - zoneDrop_ - zoneR);
      const bool shallow = r < zoneRest_;  // [r < zr]
      // a − zq of 2 or more: a − zq + 1 − [r > c] − [r < zr], never below 1.
      counts.ZoneLive -= (shallow ? all[3] : 0) + below[3];
      counts.ZoneRows += all[3];
      // a − zq = 1: 2 − [r > c] − [r < zr], empty only where both hold.
      counts.ZoneLive += 2 * all[2] - (shallow ? all[2] : 0) - below[2];
      counts.ZoneRows += all[2] - (shallow ? below[2] : 0);
      // a − zq = 0: one cell where neither holds.
      const std::int64_t one = shallow ? 0 : all[1] - below[1];
      counts.ZoneLive += one;
      counts.ZoneRows += one;
    }
    r = r + 1 == spread_ ? 0 : r + 1;
    zoneR = zoneR + 1 == spread_ ? 0 : zoneR + 1;
  }
  counts.Live += laggingTops / spread_;
  counts.ZoneLive += laggingZoneTops / spread_;
  return counts;
}

}  // namespace quorvan
