#include "statistics/BandSelector.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "statistics/Percentile.h"

namespace quorvan {
namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
// Below this many values a selection on a copy is as quick.
constexpr std::size_t kRadixFrom = 256;
constexpr std::size_t kMaxRanks = 8;
constexpr std::size_t kSpareCells = 8;

// An unsigned key in the order of the doubles: a positive double's bits
// already rise with it, so its sign bit is set to put it above every
// negative one; a negative double's bits rise as it falls, so all of them
// are flipped. Two doubles other than -0 and +0 are equal just when their
// keys are, so a nonzero value at a rank of the keys is the value at that
// rank.
std::uint64_t KeyOf(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

double ValueOf(std::uint64_t key) {
  return std::bit_cast<double>((key & kSignBit) != 0 ? key & ~kSignBit : ~key);
}

}  // namespace

void TBandSelector::Select(std::span<const double> values, std::span<const int> percents, std::span<double> picked) {
  if (values.empty()) throw std::invalid_argument("no values to take a percentile of");
  if (picked.size() != percents.size()) throw std::invalid_argument("one value for each percentile");
  const std::size_t count = values.size();
  const auto fallBack = [&] {
    const std::vector<double> found = NearestRankValues(values, percents);
    std::copy(found.begin(), found.end(), picked.begin());
  };
  // A zero picked may be -0 or +0 by the values: which, the general
  // selection says.
  const auto leaveZerosToTheGeneralSelection = [&] {
    if (std::ranges::any_of(picked, [](double value) { return value == 0.0; })) fallBack();
  };
  if (count < kRadixFrom || percents.size() > kMaxRanks) return fallBack();

  std::array<std::size_t, kMaxRanks> positions{};
  for (std::size_t i = 0; i < percents.size(); ++i) {
    positions[i] = NearestRank(percents[i], count) - 1;
    if (i > 0 && positions[i] < positions[i - 1]) return fallBack();
  }

  // +0 for -0 (-0 + 0 is +0), so that the two zeros have one key.
  keys_.resize(count);
  std::uint64_t lowest = UINT64_MAX;
  std::uint64_t highest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t key = KeyOf(values[i] + 0.0);
    keys_[i] = key;
    lowest = std::min(lowest, key);
    highest = std::max(highest, key);
  }
  if (lowest == highest) {
    std::fill(picked.begin(), picked.end(), ValueOf(lowest));
    return leaveZerosToTheGeneralSelection();
  }

  // The bucket of a key is its distance from the least key, cut to its top
  // kBucketBits bits: it never decreases as the key grows.
  const auto width = static_cast<int>(std::bit_width(highest - lowest));
  const int shift = std::max(width - kBucketBits, 0);
  counts_.fill(0);
  for (const std::uint64_t key : keys_) ++counts_[(key - lowest) >> shift];

  // The bucket of each rank, where that bucket starts in sorted order, and
  // the wanted buckets' places side by side in one buffer.
  std::array<std::size_t, kMaxRanks> slotOfRank{};
  std::array<std::size_t, kMaxRanks + 1> slotStart{};
  std::array<std::size_t, kMaxRanks + 1> slotSize{};
  std::array<std::size_t, kMaxRanks> slotBucket{};
  std::size_t slots = 0;
  std::size_t next = 0;
  for (std::size_t bucket = 0, start = 0; bucket < kBuckets && next < percents.size(); ++bucket) {
    const std::size_t end = start + counts_[bucket];
    while (next < percents.size() && positions[next] < end) {
      if (slots == 0 || slotBucket[slots - 1] != bucket) {
        slotBucket[slots] = bucket;
        slotStart[slots] = start;
        slotSize[slots] = counts_[bucket];
        ++slots;
      }
      slotOfRank[next++] = slots - 1;
    }
    start = end;
  }

  // A key of an unwanted bucket goes to one spare cell past the wanted ones
  // that never advances: no branch on the bucket, so keys of wanted and
  // unwanted buckets mixed at random cost no mispredictions.
  // The spare has kSpareCells cells and cursors, taken in turn, so that
  // a run of unwanted keys does not wait on one cursor's store and load.
  const auto spare = static_cast<std::uint8_t>(slots);
  slotOfBucket_.fill(spare);
  std::array<std::size_t, kMaxRanks + kSpareCells> cursor{};
  std::size_t gatheredSize = 0;
  for (std::size_t slot = 0; slot < slots; ++slot) {
    slotOfBucket_[slotBucket[slot]] = static_cast<std::uint8_t>(slot);
    cursor[slot] = gatheredSize;
    gatheredSize += slotSize[slot];
  }
  for (std::size_t cell = 0; cell < kSpareCells; ++cell) cursor[slots + cell] = gatheredSize + cell;
  const auto slotBegin = cursor;
  gathered_.resize(gatheredSize + kSpareCells);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t key = keys_[i];
    const std::uint8_t slot = slotOfBucket_[(key - lowest) >> shift];
    // In arithmetic, not a choice the compiler would make a branch.
    const auto unwanted = static_cast<std::size_t>(slot == spare);
    const std::size_t cursorOf = slot + unwanted * (i % kSpareCells);
    const std::size_t at = cursor[cursorOf];
    gathered_[at] = key;
    cursor[cursorOf] = at + 1 - unwanted;
  }

  // Within each wanted bucket, the ranks that fall in it; where a key lies
  // within its bucket's cells changes nothing, a selection finds the keys
  // at ranks.
  for (std::size_t slot = 0; slot < slots; ++slot) {
    std::array<std::size_t, kMaxRanks> inSlot{};
    std::size_t ranks = 0;
    for (std::size_t i = 0; i < percents.size(); ++i) {
      if (slotOfRank[i] == slot && (ranks == 0 || inSlot[ranks - 1] != positions[i])) inSlot[ranks++] = positions[i];
    }
    const auto first = gathered_.begin() + static_cast<std::ptrdiff_t>(slotBegin[slot]);
    detail::SelectPositions(first, first + static_cast<std::ptrdiff_t>(slotSize[slot]),
                            std::span<const std::size_t>(inSlot.data(), ranks), slotStart[slot]);
    for (std::size_t i = 0; i < percents.size(); ++i) {
      if (slotOfRank[i] == slot) {
        picked[i] = ValueOf(first[static_cast<std::ptrdiff_t>(positions[i] - slotStart[slot])]);
      }
    }
  }
  leaveZerosToTheGeneralSelection();
}

}  // namespace quorvan
