#pragma once
// The ten inputs of a simulation, described once: the field that holds each,
// quorvan-sim's option for it, the text it starts with, the window's label
// beside it, the parameter it converts into and when, and the line of
// Quorvan.cfg that carries it. The window, the settings file, quorvan-sim's
// options and --help read this table; the README's option table is checked
// against it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "inputs/MainWindowView.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

struct TInput {
  TControl Control;
  // quorvan-sim's "--name".
  std::string_view OptionName;
  // The field's text when the window opens, and quorvan-sim's default.
  std::string_view DefaultText;
  // The window's label beside the field.
  std::string_view Label;
  // What quorvan-sim's --help says of it.
  std::string_view Description;
  std::int32_t TSimulationParams::*Parameter;
  // 1 for the field a press of Start converts first: the first field that
  // fails to convert is the one reported.
  int ConversionOrder;
  // The line of Quorvan.cfg (from 1) that carries the field; 0 for none.
  int SettingsLine;
};

// In the order of TSimulationParams, which is also the order quorvan-sim
// lists them in --help and --dry-run.
inline constexpr std::array<TInput, 10> kInputs = {{
    {TControl::DepositEdit, "deposit", "3000", "Deposit", "starting deposit", &TSimulationParams::Deposit, 3, 1},
    {TControl::AvgProfitEdit, "avg-profit", "55", "Avg profit", "average profit of a winning trade",
     &TSimulationParams::AvgProfit, 5, 2},
    {TControl::PercWinsEdit, "perc-wins", "50", "% wins", "percentage of winning trades", &TSimulationParams::PercWins,
     4, 3},
    {TControl::MaxDrawdownEdit, "max-drawdown", "30", "Max dd%", "drawdown percentage that is ruin",
     &TSimulationParams::MaxDrawdown, 7, 4},
    {TControl::AvgLossEdit, "avg-loss", "25", "Avg loss", "average loss of a losing trade", &TSimulationParams::AvgLoss,
     6, 5},
    {TControl::NumTradesEdit, "trades", "350", "# trades", "trades per run", &TSimulationParams::NumTrades, 2, 6},
    {TControl::NumRunsEdit, "runs", "10000", "# of runs", "runs, clamped to 100..1000000", &TSimulationParams::NumRuns,
     1, 7},
    {TControl::PerLotEdit, "per-lot", "1000", "One mini-lot per", "balance per mini lot", &TSimulationParams::PerLot, 8,
     0},
    {TControl::SwitchEdit, "switch", "10000", "Mini 2 standard", "balance that switches to standard lots",
     &TSimulationParams::Switch, 9, 0},
    {TControl::MaxLotsEdit, "max-lots", "100", "Max # of lots", "most lots in one trade", &TSimulationParams::MaxLots,
     10, 0},
}};

// The row of an input field; anything else is a mistake of the caller.
[[nodiscard]] constexpr const TInput& InputOf(TControl control) {
  for (const TInput& input : kInputs) {
    if (input.Control == control) return input;
  }
  throw std::logic_error("not one of the ten input fields");
}

// The rows in the order a press of Start converts them.
[[nodiscard]] consteval std::array<const TInput*, kInputs.size()> InputsInConversionOrder() {
  std::array<const TInput*, kInputs.size()> ordered{};
  for (const TInput& input : kInputs) {
    if (input.ConversionOrder < 1 || input.ConversionOrder > static_cast<int>(kInputs.size()) ||
        ordered[static_cast<std::size_t>(input.ConversionOrder - 1)] != nullptr) {
      throw std::logic_error("the conversion orders must number the inputs from 1, each once");
    }
    ordered[static_cast<std::size_t>(input.ConversionOrder - 1)] = &input;
  }
  return ordered;
}

[[nodiscard]] consteval std::size_t SettingsLineCount() {
  std::size_t count = 0;
  for (const TInput& input : kInputs) count += input.SettingsLine > 0 ? 1 : 0;
  return count;
}

// The fields Quorvan.cfg carries, one per line, in file order.
[[nodiscard]] consteval std::array<TControl, SettingsLineCount()> SettingsFileFields() {
  std::array<TControl, SettingsLineCount()> fields{};
  std::array<bool, SettingsLineCount()> taken{};
  for (const TInput& input : kInputs) {
    if (input.SettingsLine == 0) continue;
    const auto line = static_cast<std::size_t>(input.SettingsLine);
    if (input.SettingsLine < 0 || line > fields.size() || taken[line - 1]) {
      throw std::logic_error("the settings lines must number the stored inputs from 1, each once");
    }
    taken[line - 1] = true;
    fields[line - 1] = input.Control;
  }
  return fields;
}

}  // namespace quorvan
