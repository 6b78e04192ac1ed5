#pragma once
// The radio button that chooses each sizing mode.

#include "inputs/MainWindowView.h"
#include "simulation/SimulationParams.h"

namespace quorvan {

[[nodiscard]] constexpr TControl SizingButton(TSizingMode mode) {
  switch (mode) {
    case TSizingMode::smNone: return TControl::NoneRadioButton;
    case TSizingMode::smSimple: return TControl::SimpleRadioButton;
    case TSizingMode::smAutomatic: return TControl::AutoRadioButton;
  }
  return TControl::NoneRadioButton;
}

}  // namespace quorvan
