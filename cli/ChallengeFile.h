#pragma once
// A challenge's rules kept in a small TOML file (--challenge FILE), one key
// per option:
//   goal = [8, 5]            # or goal = 10; percent of the deposit per phase
//   max_days = [30, 60]      # or max_days = 30
//   trades_per_day = 3
//   daily_loss = 5.0         # percent
//   daily_from = "day-start" # or "deposit"
//   trailing_loss = 2500.0
//   trail_at = "trade"       # or "day-end"
//   lock_at = 100.0
//   min_days = 4
//   fee = 99.0
//   ruin = "deposit"         # the maximum loss: --ruin and --max-drawdown
//   max_drawdown = 10
// A number of the options' decimal kind may be written as an integer.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/ChallengeOptions.h"
#include "simulation/RuinRule.h"

namespace quorvan {

struct TChallengeFile {
  TChallengeOptions Rules;
  std::optional<TRuinRule> Ruin;
  // The Max dd% field text.
  std::optional<std::string> MaxDrawdown;

  friend bool operator==(const TChallengeFile&, const TChallengeFile&) = default;
};

// `text` read as the rules file `name`. Raises EUsageError for a file that is
// no TOML, an unknown key, a value of the wrong type or out of range, each
// naming the file, the line and the key ("rules.toml:3: ...").
[[nodiscard]] TChallengeFile ParseChallengeFile(std::string_view text, const std::string& name);

// The file at `path`; also raises EUsageError for a file that cannot be read.
[[nodiscard]] TChallengeFile ReadChallengeFile(const std::filesystem::path& path);

}  // namespace quorvan
