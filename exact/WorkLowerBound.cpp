#include "exact/WorkLowerBound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "exact/TwoOutcomeLattice.h"
#include "simulation/Int128.h"

namespace quorvan {
namespace {

// Beyond this many trades the bounds stop counting: what they counted by
// then still bounds the work from below, and the losses to the flush stay
// small (2^20 trades × 2 products × 2^-1022 is 2^-1001).
constexpr std::int64_t kMostTrades = std::int64_t{1} << 20;
// The peaks the two-outcome bound keeps a row for, and the cap that keeps
// the roundings of a cell's sums of moves below 2^-11 of it.
constexpr std::int64_t kMostPeaks = std::int64_t{1} << 21;

// At least −log2(q), for 0 < q ≤ 1: the margin far exceeds any error of
// log2, so that q^t ≥ 2^(−t × bits) holds for the exact q.
double UpperBoundOnBits(double q) {
  constexpr double kMargin = 1.0 / 1073741824.0;  // 2^-30
  return -std::log2(q) * (1 + kMargin) + kMargin;
}

// At most log2 of the binomial coefficient C(a + b, a), with the same margin
// (a product of min(a, b) factors).
double LowerBoundOnBinomialBits(std::int64_t a, std::int64_t b) {
  const std::int64_t fewer = std::min(a, b);
  const std::int64_t more = std::max(a, b);
  double bits = 0.0;
  for (std::int64_t i = 0; i < fewer; ++i) {
    bits += std::log2(static_cast<double>(more + 1 + i) / static_cast<double>(i + 1));
  }
  constexpr double kMargin = 1.0 / 1073741824.0;
  return bits * (1 - kMargin) - kMargin;
}

}  // namespace

// Proof of the two-outcome bound. Cells are states (peak, balance) after t
// trades; the computation's update count at trade t is at least the cells
// and 17 per row it holds after trade t − 1, and 32 for each move to a new
// peak the trade makes (a live cell on top of a row that rises above it).
//
// Up to the trade `certain`, every path has mass at least q^t ≥ 2^-E (q the
// smaller chance, E = 997: n = 2 products a cell, t ≤ 2^20, the sums of
// moves into a cell err by less than 2^-11 of it), so every state the
// lattice reaches is live and the lattice's blocks count live cells.
//
// Later, a state of drop D ≥ A = lcm(high, −low) below its peak is reached
// by paths that pass through a drop d in [A, A − low), the first time the
// drop reaches A below the last peak, since a loss adds only −low to it.
// While S0, the safe drop at the deposit (the least of all, the limit
// growing with the peak), is at least A − (b + 1) × low, with a = −low/gcd
// highs and b = high/gcd lows making one block of net 0: from any drop d
// in [A, S0 + b × low] the a + b trades of a block, in any of their C(a + b,
// a) orders, neither rise above the peak (a × high = A ≤ d) nor drop past
// S0, and end where they started. Inserting r such blocks after the first
// such drop of each path of t − (a + b) × r trades gives distinct paths of t
// trades to the same state (the first such drop, and so the blocks, are
// found again from the path), so the state's mass is at least C(a + b, a)^r
// × q^t, at least 2^-E once r is large enough: every state of the lattice
// at s = t − (a + b) × r with a drop of at least A is live at t.
//
// The answer is true only where, besides, no trade before the one at which
// the count passes the budget can hold more live states than the budget:
// each row holds drops from 0 to its safe drop, and there are no more rows
// than peaks reachable.
bool TwoOutcomePeakWorkPassesBudget(const TTwoOutcomeWork& work, const TSafeDropAt& safeDrop,
                                    const TExactRuinBudget& budget) {
  const std::int64_t high = work.High;
  const std::int64_t low = work.Low;
  if (high <= 0 || low >= 0 || !(work.PHigh > 0.0) || !(work.PLow > 0.0) || work.NumTrades <= 0 ||
      !work.LimitGrowsWithThePeak) {
    return false;
  }
  const std::int64_t firstSafe = safeDrop(0);
  if (firstSafe < 0) return false;
  const std::int64_t gcd = std::gcd(high, -low);
  const std::int64_t spread = high - low;
  const std::int64_t trades = std::min<std::int64_t>(work.NumTrades, kMostTrades);

  const auto mostRows = [high, gcd](std::int64_t t) {
    const TUint128 byPeak = static_cast<TUint128>(t) * static_cast<TUint128>(high / gcd) + 1;
    const TUint128 byPaths = static_cast<TUint128>(t + 1) * static_cast<TUint128>(t + 2) / 2;
    return std::min(byPeak, byPaths);
  };
  const auto mostLive = [&](std::int64_t t) {
    const std::int64_t safe = safeDrop(t * high);
    return mostRows(t) * static_cast<TUint128>(safe / spread + 1);
  };
  const TUint128 updates = budget.MaxStateUpdates;
  // Only a computation whose work could pass the budget is worth bounding:
  // its updates are at most those of mostLive cells and mostRows rows, at
  // every trade up to the last (a bound not passed over the first
  // kGateTrades says nothing of longer runs).
  constexpr std::int64_t kGateTrades = 4096;
  const auto mayPass = [&](const auto& mostLiveAt) {
    TUint128 most = 0;
    std::int64_t t = 1;
    for (; t <= trades && t <= kGateTrades && most <= updates; ++t) {
      most += mostLiveAt(t - 1) + 17 * mostRows(t - 1) + TExactRuinBudget::kMoveUpdates * mostRows(t);
    }
    return most > updates || t <= work.NumTrades;
  };
  if (!mayPass(mostLive)) return false;
  // Closer, where the first bound passes: the cells after t trades are at
  // most, row by row, those of drops 0 to the row's safe drop, over the
  // rows of peaks up to t × high; the safe drop of the last peak of each
  // run of kPeaksAStep is the largest of its run (it never shrinks as the
  // peak rises) and stands for all of them, so that few are worked out.
  // The sum over those peaks is kept as t grows, while they are few enough
  // to walk (the pass walks as many).
  {
    constexpr std::int64_t kPeaksAStep = 64;
    const std::int64_t peakStep = high / gcd;
    std::int64_t peaksWalked = 0;
    std::int64_t runEnd = 0;
    TUint128 runWidth = 0;
    TUint128 widthsWalked = 0;
    const auto mostLiveByRow = [&](std::int64_t t) {
      const TUint128 byTop = mostLive(t);
      if (static_cast<TUint128>(t) * static_cast<TUint128>(peakStep) + 1 > kMostPeaks) return byTop;
      for (const std::int64_t peaks = t * peakStep + 1; peaksWalked < peaks; ++peaksWalked) {
        if (peaksWalked == runEnd) {
          runEnd += kPeaksAStep;
          const std::int64_t safe = safeDrop((runEnd - 1) * gcd);
          runWidth = safe < 0 ? 0 : static_cast<TUint128>(safe / spread + 1);
        }
        widthsWalked += runWidth;
      }
      return std::min(byTop, widthsWalked);
    };
    if (!mayPass(mostLiveByRow)) return false;
  }
  const auto livesWithin = [&](std::int64_t passing) { return mostLive(passing - 1) <= budget.MaxLiveStates; };

  constexpr int kExponent = 997;
  const double bitsPerTrade = UpperBoundOnBits(std::min(work.PHigh, work.PLow));
  const auto certain = static_cast<std::int64_t>(std::floor(kExponent / bitsPerTrade));
  const std::int64_t exactTrades = std::min(trades, certain);
  if (exactTrades < 1) return false;
  if (static_cast<TUint128>(exactTrades) * static_cast<TUint128>(high / gcd) + 1 > kMostPeaks) return false;
  const std::int64_t peaks = exactTrades * (high / gcd) + 1;

  const std::int64_t blockHighs = -low / gcd;
  const std::int64_t blockLows = high / gcd;
  const bool blocks = blockHighs <= kMostTrades && blockLows <= kMostTrades &&
                      static_cast<TUint128>(blockHighs) * static_cast<TUint128>(high) +
                              static_cast<TUint128>(blockLows + 1) * static_cast<TUint128>(-low) <=
                          static_cast<TUint128>(firstSafe);
  // Without blocks no drop reaches the zone (drops stay within 2^53).
  const std::int64_t zoneDrop = blocks ? blockHighs * high : std::int64_t{1} << 56;

  TTwoOutcomeLattice lattice(high, low, gcd, peaks, safeDrop, zoneDrop, FastestInstructionSet());
  // The zone's states count only for trades past `certain`.
  const bool zoneNeeded = blocks && trades > certain;
  std::vector<std::uint64_t> zoneLive(static_cast<std::size_t>(exactTrades) + 1, 0);
  std::vector<std::uint64_t> zoneRows(static_cast<std::size_t>(exactTrades) + 1, 0);
  TUint128 least = 0;
  for (std::int64_t t = 1; t <= exactTrades; ++t) {
    least += lattice.Live + TExactRuinBudget::kRowUpdates * lattice.Rows + lattice.Rows;
    if (least > updates) return livesWithin(t);
    lattice.Take(t, zoneNeeded);
    least += TExactRuinBudget::kMoveUpdates * lattice.Moves;
    if (least > updates) return livesWithin(t);
    zoneLive[static_cast<std::size_t>(t)] = lattice.ZoneLive;
    zoneRows[static_cast<std::size_t>(t)] = lattice.ZoneRows;
  }
  if (!blocks || exactTrades < certain) return false;

  const std::int64_t blockTrades = blockHighs + blockLows;
  const double blockBits = LowerBoundOnBinomialBits(blockHighs, blockLows);
  // The live cells after trade `after` > certain, as states at s trades.
  std::uint64_t live = lattice.Live;
  std::uint64_t rows = lattice.Rows;
  for (std::int64_t t = exactTrades + 1; t <= trades; ++t) {
    least += live + TExactRuinBudget::kRowUpdates * rows + rows;
    if (least > updates) return livesWithin(t);
    // The roundings of the moves' sums stay below 2^-11 of a cell while the
    // trades times the rows are below 2^42.
    if (static_cast<TUint128>(t) * (mostRows(t) + 3) > (TUint128{1} << 42U)) return false;
    const double blocksNeeded = (static_cast<double>(t) * bitsPerTrade - kExponent) / blockBits;
    const auto r = static_cast<std::int64_t>(std::ceil(blocksNeeded + 1e-9));
    const std::int64_t s = t - blockTrades * r;
    if (s < 1) return false;
    live = s <= exactTrades ? zoneLive[static_cast<std::size_t>(s)] : 0;
    rows = s <= exactTrades ? zoneRows[static_cast<std::size_t>(s)] : 0;
  }
  return false;
}

// Proof of the deposit-rule bound. The computation holds one row, every
// offset from its lowest live cell to its highest, and counts the outcomes
// times that row, plus 17, at each trade. Two paths make cells certainly
// live up to the trade `certain` (mass at least q^t ≥ 2^-E, q the smaller
// chance of the highest and lowest move, E = 1020 less the bits of the
// products n × t made into one cell over the trades): the highest move
// wherever it stays below the offsets let go, else the lowest, kept while
// it stays safe and below them (the deposit itself may not be); and the
// lowest move wherever it stays safe, else the highest, kept while it stays
// below the offsets let go. The row holds at least the
// offsets between the two. The live states held while a trade is taken are
// at most the outcomes, the row's own count, and the row before and after,
// each no wider than from the lowest safe offset to the highest reachable.
bool ManyOutcomeDepositWorkPassesBudget(const TManyOutcomeDepositWork& work, const TExactRuinBudget& budget) {
  if (work.Steps.empty() || work.NumTrades <= 0 || work.LowestSafe > 0) return false;
  const auto highest = std::max_element(work.Steps.begin(), work.Steps.end());
  const auto lowest = std::min_element(work.Steps.begin(), work.Steps.end());
  const std::int64_t rise = *highest;
  const std::int64_t fall = *lowest;
  if (rise <= 0 || fall >= 0) return false;
  const double pRise = work.Probabilities[static_cast<std::size_t>(highest - work.Steps.begin())];
  const double pFall = work.Probabilities[static_cast<std::size_t>(lowest - work.Steps.begin())];
  if (!(pRise > 0.0) || !(pFall > 0.0)) return false;
  const auto outcomes = static_cast<std::uint64_t>(work.Steps.size());
  const std::int64_t trades = std::min<std::int64_t>(work.NumTrades, kMostTrades);
  if (outcomes > (std::uint64_t{1} << 31U)) return false;

  const int exponent = 1020 - static_cast<int>(std::bit_width(outcomes * static_cast<std::uint64_t>(trades)));
  const auto certain = static_cast<std::int64_t>(std::floor(exponent / UpperBoundOnBits(std::min(pRise, pFall))));
  const std::int64_t exactTrades = std::min(trades, certain);
  const auto widest = [&](std::int64_t t) {
    return static_cast<TUint128>(t * rise - work.LowestSafe + 1);
  };
  const auto livesWithin = [&](std::int64_t passing) {
    const TUint128 held = static_cast<TUint128>(outcomes) + work.RowStates + 1 + 2 * widest(passing - 1);
    return held <= budget.MaxLiveStates;
  };

  TUint128 least = 0;
  std::uint64_t live = 1;
  std::uint64_t rows = 1;
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool lowKept = true;
  bool highKept = true;
  for (std::int64_t t = 1; t <= exactTrades; ++t) {
    least += static_cast<TUint128>(outcomes) * live + TExactRuinBudget::kRowUpdates * rows + rows;
    if (least > budget.MaxStateUpdates) return livesWithin(t);
    const std::int64_t letGo = work.LowestSafe + (work.NumTrades - t) * (-fall);
    low = low + fall >= work.LowestSafe ? low + fall : low + rise;
    lowKept = lowKept && low < letGo;
    high = high + rise < letGo ? high + rise : high + fall;
    highKept = highKept && high >= work.LowestSafe && high < letGo;
    if (highKept && lowKept) {
      live = static_cast<std::uint64_t>(std::abs(high - low)) + 1;
    } else {
      live = highKept || lowKept ? 1 : 0;
    }
    rows = live > 0 ? 1 : 0;
    if (rows == 0) return false;
  }
  return false;
}

}  // namespace quorvan
