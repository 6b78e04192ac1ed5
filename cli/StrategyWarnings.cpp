#include "cli/StrategyWarnings.h"

#include "inputs/InputTable.h"
#include "simulation/NumberTexts.h"

namespace quorvan {
namespace {

// "--perc-wins 150: " and what it means. Appended piece by piece: GCC 12's
// -O3 sees an overlapping copy in "x" + text where there is none.
std::string Warning(std::string_view option, std::int64_t value, std::string_view meaning) {
  std::string line = "--";
  line += option;
  line += ' ';
  line += std::to_string(value);
  line += ": ";
  line += meaning;
  return line;
}

std::string_view OptionOf(TControl field) { return InputOf(field).OptionName; }

}  // namespace

std::vector<std::string> StrategyWarnings(const TSimulationParams& params, std::optional<std::size_t> listTrades,
                                          std::int32_t block) {
  std::vector<std::string> warnings;
  const auto warn = [&warnings](TControl field, std::int32_t value, std::string_view meaning) {
    warnings.push_back(Warning(OptionOf(field), value, meaning));
  };
  if (!listTrades) {
    // A trade wins when a draw from 0..99 is below the percentage.
    // The runs play as at 100 or 0; Profit/trade is worked out from the
    // percentage as given.
    if (params.PercWins > 100) {
      warn(TControl::PercWinsEdit, params.PercWins, "every trade wins, as at 100, but Profit/trade takes it as given");
    }
    if (params.PercWins < 0) {
      warn(TControl::PercWinsEdit, params.PercWins, "no trade wins, as at 0, but Profit/trade takes it as given");
    }
    if (params.AvgProfit < 0) {
      warn(TControl::AvgProfitEdit, params.AvgProfit, "a winning trade loses money");
    }
    if (params.AvgLoss < 0) warn(TControl::AvgLossEdit, params.AvgLoss, "a losing trade makes money");
  }
  if (params.NumTrades <= 0) {
    warn(TControl::NumTradesEdit, params.NumTrades, "no trade is made, every run ends on the deposit");
  }
  if (listTrades && static_cast<std::size_t>(block) > *listTrades) {
    std::string meaning = "longer than the list's ";
    meaning += std::to_string(*listTrades);
    meaning += " trades, a block goes on from the list's start and takes some of them twice";
    warnings.push_back(Warning("block", block, meaning));
  }
  return warnings;
}

}  // namespace quorvan
