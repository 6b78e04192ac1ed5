#pragma once
// The control operations through which the window's handlers and the settings
// store reach the controls. Written without the GUI toolkit so that the window
// logic builds and runs in tests against a fake view; the Qt window implements
// it over its real controls.

#include <cstdint>
#include <string>

namespace quorvan {

// One name per control that the handlers address, plus the window itself
// (whose caption SetText changes).
enum class TControl {
  MainForm,
  // Strategy
  DepositEdit,
  AvgProfitEdit,
  PercWinsEdit,
  MaxDrawdownEdit,
  AvgLossEdit,
  NumTradesEdit,
  // Money management
  PerLotEdit,
  SwitchEdit,
  MaxLotsEdit,
  NoneRadioButton,
  SimpleRadioButton,
  AutoRadioButton,
  // Simulation
  StartButton,
  NumRunsEdit,
  ProgressBar,
  // Results
  RiskOfRuinEdit,
  BalanceEdit,
  ReturnEdit,
  ProfitPerTradeEdit,
};

class TMainWindowView {
public:
  virtual ~TMainWindowView() = default;

  // Text of an edit or the caption of StartButton; may be empty.
  [[nodiscard]] virtual std::string GetText(TControl control) const = 0;
  // Text of an edit, caption of StartButton or of MainForm. Setting the text a
  // control already shows does nothing.
  virtual void SetText(TControl control, const std::string& text) = 0;
  [[nodiscard]] virtual bool IsChecked(TControl radioButton) const = 0;
  virtual void SetEnabled(TControl control, bool enabled) = 0;
  // The minimum stays 0 and the position is kept; every maximum up to 1000000
  // is accepted.
  virtual void SetProgressMax(std::int32_t maximum) = 0;
  virtual void SetProgressPosition(std::int32_t position) = 0;

protected:
  TMainWindowView() = default;
  TMainWindowView(const TMainWindowView&) = default;
  TMainWindowView& operator=(const TMainWindowView&) = default;
};

}  // namespace quorvan
