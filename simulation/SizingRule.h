#pragma once
// Each sizing mode described once: how it turns the balance into a lot count,
// what one lot trades, and whether it switches to other lots for the rest of
// a run. The engine's general and integer trade loops and the exact risk of
// ruin all read this description; a new mode is one more case below, and the
// compiler then names every other place that has to decide about it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simulation/SimulationParams.h"

namespace quorvan {

// How one trade is sized.
struct TLotRule {
  // One lot whatever the balance; otherwise the balance divided by the lot
  // divisor, truncated, then bounded by MaxLots and by 1.
  bool OneLot = true;
  // The lot divisor is PerLot times this, the product wrapped to 32 bits.
  std::int32_t PerLotFactor = 1;
  // Every amount of a trade, lots times AvgProfit or AvgLoss, is multiplied
  // by this, wrapped to 32 bits.
  std::int32_t AmountFactor = 1;

  friend constexpr bool operator==(const TLotRule&, const TLotRule&) = default;
};

inline constexpr TLotRule kOneLot{};
inline constexpr TLotRule kMiniLots{false, 1, 1};
// A standard lot is ten mini lots: ten times the balance per lot, ten times
// the amounts.
inline constexpr TLotRule kStandardLots{false, 10, 10};

struct TSizingRule {
  // quorvan-sim's --sizing value and the caption of the window's radio
  // button.
  std::string_view Name;
  std::string_view Caption;
  // The lots every run starts with.
  TLotRule Lots;
  // From the first trade that starts with the balance at or above Switch,
  // the run trades SwitchedLots for the rest of its trades.
  bool Switches = false;
  TLotRule SwitchedLots;
};

[[nodiscard]] constexpr TSizingRule SizingRule(TSizingMode mode) {
  switch (mode) {
    // Name, caption, the lots a run starts with, whether it switches, and the
    // lots after the switch.
    case TSizingMode::smNone: return {"none", "None", kOneLot, false, {}};
    case TSizingMode::smSimple: return {"simple", "Simple", kMiniLots, false, {}};
    case TSizingMode::smAutomatic: return {"automatic", "Automatic", kMiniLots, true, kStandardLots};
  }
  return {};
}

// Every mode, in the order of the window's radio buttons; tests and
// benchmarks cover each one from here.
inline constexpr std::array kSizingModes = {TSizingMode::smNone, TSizingMode::smSimple, TSizingMode::smAutomatic};

namespace detail {
// True for every value of TSizingMode: the switch makes a new mode a compile
// error here until it is listed, and the check below until kSizingModes has
// it too.
constexpr bool IsSizingMode(int value) {
  switch (static_cast<TSizingMode>(value)) {
    case TSizingMode::smNone:
    case TSizingMode::smSimple:
    case TSizingMode::smAutomatic: return true;
  }
  return false;
}
}  // namespace detail

// A mode's place in kSizingModes, for tables with one entry per mode.
[[nodiscard]] constexpr std::size_t SizingIndex(TSizingMode mode) { return static_cast<std::size_t>(mode); }

static_assert(!detail::IsSizingMode(static_cast<int>(kSizingModes.size())), "kSizingModes lacks a sizing mode");
static_assert(
    [] {
      for (std::size_t i = 0; i < kSizingModes.size(); ++i) {
        if (SizingIndex(kSizingModes[i]) != i) return false;
      }
      return true;
    }(),
    "kSizingModes lists the modes in the order of their values");
// The integer trade loops bound the amounts with the factors as they stand.
static_assert(
    [] {
      for (const TSizingMode mode : kSizingModes) {
        for (const TLotRule& lots : {SizingRule(mode).Lots, SizingRule(mode).SwitchedLots}) {
          if (lots.PerLotFactor < 1 || lots.AmountFactor < 1) return false;
        }
      }
      return true;
    }(),
    "lot and amount factors are 1 or more");

// Whether every trade of every run is one lot of the plain amounts.
[[nodiscard]] constexpr bool AlwaysOneLot(const TSizingRule& rule) {
  return rule.Lots == kOneLot && (!rule.Switches || rule.SwitchedLots == kOneLot);
}

// Whether any trade sizes its lots from the balance, so that PerLot and
// MaxLots take part.
[[nodiscard]] constexpr bool SizesByBalance(const TSizingRule& rule) {
  return !rule.Lots.OneLot || (rule.Switches && !rule.SwitchedLots.OneLot);
}

}  // namespace quorvan
