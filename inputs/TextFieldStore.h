#pragma once
// A TMainWindowView without a window: the controls' texts, the checked sizing
// button, the enabled states and the progress bar, all held in memory and
// starting from the window's defaults. quorvan-sim fills its inputs through
// it, and tests use it wherever the window logic needs a view.

#include <cstdint>
#include <map>
#include <string>

#include "inputs/MainWindowView.h"

namespace quorvan {

class TTextFieldStore final : public TMainWindowView {
public:
  TTextFieldStore();

  [[nodiscard]] std::string GetText(TControl control) const override;
  void SetText(TControl control, const std::string& text) override;
  [[nodiscard]] bool IsChecked(TControl radioButton) const override;
  void SetEnabled(TControl control, bool enabled) override;
  void SetProgressMax(std::int32_t maximum) override;
  void SetProgressPosition(std::int32_t position) override;

  // Checks one sizing button and unchecks the other two, as a click would
  // (no handler runs). Any other control is ignored.
  void Check(TControl radioButton);
  [[nodiscard]] bool IsEnabled(TControl control) const;
  [[nodiscard]] std::int32_t ProgressMax() const { return progressMax_; }
  [[nodiscard]] std::int32_t ProgressPosition() const { return progressPosition_; }

private:
  std::map<TControl, std::string> texts_;
  std::map<TControl, bool> enabled_;
  TControl checked_ = TControl::NoneRadioButton;
  std::int32_t progressMax_ = 100;
  std::int32_t progressPosition_ = 0;
};

}  // namespace quorvan
