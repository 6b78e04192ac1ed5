/*
 * Bins the runs' ending balances and drawdowns and counts the ruined runs in the same bins. A
 * first pass gathers extremes and lattice steps, from which the widths, starts and zeroed counts
 * are set; a second pass finds each record's two bins and increments them. The bin layout must
 * therefore be final before counting begins.
 */
#include "report/RunHistograms.h"

#include <algorithm>
#include <cmath>

namespace quorvan {
namespace {

// The least and the greatest as std::minmax_element finds them: the first
// of the least and the last of the greatest, which tells 0 from -0.
struct TExtremes {
  double Lowest = 0.0;
  double Highest = 0.0;
  // Lets the first value seed both extremes; otherwise the initial 0 would pass for the lowest of
  // balances that are all positive.
  bool Any = false;

  void Add(double value) {
    if (!Any) {
      Lowest = value;
      Highest = value;
      Any = true;
      return;
    }
    if (value < Lowest) Lowest = value;
    if (!(value < Highest)) Highest = value;
  }
};

struct TValueSummary {
  TExtremes All;
  TExtremes Played;
  detail::TLatticeSteps Lattice;

  void Add(double value, bool ruined) {
    All.Add(value);
    if (ruined) return;
    Played.Add(value);
    Lattice.Add(value);
  }
};

double EndingOf(const TRunRecord& record) { return record.EndingBalance; }
// Turns the recorded fraction into percent: 0.25 becomes 25.
double DrawdownOf(const TRunRecord& record) { return 100.0 * record.MaxDrawdown; }

// MakeHistogram's bins, step for step, from what it would find over the
// values: their extremes, and those and the step of its lattice.
THistogram BinsOf(int bins, double minWidth, const TExtremes& all, const TExtremes& lattice, std::int64_t step) {
  THistogram histogram;
  const double range = 2.0 * (all.Highest / 2.0 - all.Lowest / 2.0);
  histogram.Width = RoundBinWidth(range, bins, minWidth);
  histogram.Start = std::floor(all.Lowest / histogram.Width) * histogram.Width;
  // Bins become whole multiples of the lattice step, so that they cover equal numbers of lattice
  // values. With step 50, range 1000 and 30 bins, 1000 / 30 / 50 floors to 0 and is raised to 1,
  // giving width 50.
  if (step > 1 && 10.0 * static_cast<double>(step) > histogram.Width) {
    const auto latticeStep = static_cast<double>(step);
    const double steps = std::max(1.0, std::floor(range / std::max(bins, 1) / latticeStep));
    histogram.Width = steps * latticeStep;
    // Edges lie half a step off the lattice, so no lattice value sits on one. With step and width
    // 50, a lattice least of 100 and an overall least of 0, the anchor is 75 and the start moves
    // down two bins to -25.
    const double anchor = lattice.Lowest - latticeStep / 2.0;
    histogram.Start = anchor + std::floor((all.Lowest - anchor) / histogram.Width) * histogram.Width;
  }
  // The same expression as in TBinOf, so its floor is the greatest value's bin index.
  const double span = all.Highest / histogram.Width - histogram.Start / histogram.Width;
  // At least one bin and at most 4 × bins + 1, so 121 for 30 bins; greater values then fall into
  // the last one.
  const auto count = static_cast<std::size_t>(std::clamp(std::floor(span) + 1.0, 1.0, 4.0 * std::max(bins, 1) + 1.0));
  histogram.Counts.assign(count, 0);
  return histogram;
}

// CountInBins's bin of a value.
class TBinOf {
public:
  // Counts must not be empty, or size() - 1 would wrap; BinsOf makes at least one.
  explicit TBinOf(const THistogram& histogram)
      : width_(histogram.Width),
        startInWidths_(histogram.Start / histogram.Width),
        last_(static_cast<double>(histogram.Counts.size() - 1)) {}
  [[nodiscard]] std::size_t operator()(double value) const {
    // Clamped while still a double, because converting a negative or too large value to size_t is
    // undefined.
    return static_cast<std::size_t>(std::clamp(std::floor(value / width_ - startInWidths_), 0.0, last_));
  }

private:
  double width_;
  double startInWidths_;
  double last_;
};

}  // namespace

TRunHistograms MakeRunHistograms(std::span<const TRunRecord> records, int bins, bool endingOnLogAxis) {
  TValueSummary ending;
  TValueSummary drawdown;
  // On a logarithmic axis the ending balances' logarithms are kept, taken
  // once each, and their lattice is that of all of them.
  std::vector<double> logarithms;
  if (endingOnLogAxis) {
    logarithms.reserve(records.size());
    for (const TRunRecord& record : records) {
      // Needs balances above 0: log10 gives minus infinity at 0 and NaN below it.
      logarithms.push_back(std::log10(EndingOf(record)));
      ending.Add(logarithms.back(), false);
      drawdown.Add(DrawdownOf(record), record.Ruined);
    }
  } else {
    for (const TRunRecord& record : records) {
      ending.Add(EndingOf(record), record.Ruined);
      drawdown.Add(DrawdownOf(record), record.Ruined);
    }
  }
  // With every run ruined the lattice is that of all values.
  if (!drawdown.Played.Any) {
    for (const TRunRecord& record : records) {
      if (!endingOnLogAxis) ending.Lattice.Add(EndingOf(record));
      drawdown.Lattice.Add(DrawdownOf(record));
    }
    if (!endingOnLogAxis) ending.Played = ending.All;
    drawdown.Played = drawdown.All;
  }

  TRunHistograms histograms;
  const auto binsOf = [bins](const TValueSummary& summary, double minWidth) {
    TRunHistogram histogram;
    histogram.Bins = BinsOf(bins, minWidth, summary.All, summary.Played,
                            summary.Lattice.Step(summary.Played.Lowest, summary.Played.Highest));
    histogram.Ruined.assign(histogram.Bins.Counts.size(), 0);
    return histogram;
  };
  histograms.Ending = binsOf(ending, endingOnLogAxis ? 0.0 : 1.0);
  histograms.Drawdown = binsOf(drawdown, 0.0);

  const TBinOf endingBin(histograms.Ending.Bins);
  const TBinOf drawdownBin(histograms.Drawdown.Bins);
  // These pointers hold because no vector is resized after this point.
  std::int64_t* const endingCounts = histograms.Ending.Bins.Counts.data();
  std::int64_t* const drawdownCounts = histograms.Drawdown.Bins.Counts.data();
  std::int64_t* const endingRuined = histograms.Ending.Ruined.data();
  std::int64_t* const drawdownRuined = histograms.Drawdown.Ruined.data();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TRunRecord& record = records[i];
    const std::size_t endingAt = endingBin(endingOnLogAxis ? logarithms[i] : EndingOf(record));
    const std::size_t drawdownAt = drawdownBin(DrawdownOf(record));
    ++endingCounts[endingAt];
    ++drawdownCounts[drawdownAt];
    if (record.Ruined) {
      ++endingRuined[endingAt];
      ++drawdownRuined[drawdownAt];
    }
  }
  return histograms;
}

}  // namespace quorvan
