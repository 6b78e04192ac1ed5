#pragma once
// Counts of values in bins of one width, round (1, 2, 2.5 or 5 times a power
// of ten) so that the bin edges read as plain numbers on a chart.

#include <cstdint>
#include <span>
#include <vector>

namespace quorvan {

struct THistogram {
  // Bin i holds the values v with Start + i × Width <= v < Start + (i + 1) × Width.
  double Start = 0.0;
  double Width = 1.0;
  std::vector<std::int64_t> Counts;
};

// About `bins` bins (at least one) from the least value to the greatest, no
// narrower than `minWidth` where that is above zero. Whole numbers that lie
// on a lattice not much finer than the bins (every 80 from the least, say)
// get bins of whole lattice steps centred on its points instead. The lattice
// is that of `latticeOf` when given, a part of the values (the runs that
// played every trade, when the ruined ones end between its points), else of
// all values. Finite values only; no value gives no bin.
[[nodiscard]] THistogram MakeHistogram(std::span<const double> values, int bins, double minWidth = 0.0,
                                       std::span<const double> latticeOf = {});

// The counts of `values` in the bins of `bins` (its own counts aside), so
// that a part of the values can be drawn on the same bins as the whole; a
// value outside them goes to the first or the last bin.
[[nodiscard]] std::vector<std::int64_t> CountInBins(const THistogram& bins, std::span<const double> values);

// The round width of about `range` ÷ `bins`, no narrower than `minWidth`.
[[nodiscard]] double RoundBinWidth(double range, int bins, double minWidth);

}  // namespace quorvan
