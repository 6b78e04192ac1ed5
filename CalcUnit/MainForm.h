#pragma once
// TMainForm, the program's one window: the 38 components with the geometry,
// texts, states and keyboard order of the design, bound to the six handlers.
// The handlers' logic lives in TMainFormLogic; this class only builds the
// controls, implements TMainWindowView over them and forwards each event,
// through the handler guard, to the logic. It reaches the application object
// only through TEventPump and THandlerGuard.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CalcUnit/EventPump.h"
#include "CalcUnit/HandlerGuard.h"
#include "CalcUnit/MainFormLogic.h"
#include "inputs/MainWindowView.h"
#include "settings/SettingsFile.h"
#include "simulation/SimulationParams.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QKeyEvent;

namespace quorvan {

class TSeedClock;

class TMainForm final : public QWidget, public TMainWindowView {
public:
  // Seeds each simulation from the wall clock. `pump` and `guard`, normally
  // both the application object, must outlive the window.
  TMainForm(TEventPump& pump, THandlerGuard& guard);
  // `seedClock` must outlive the window.
  TMainForm(TEventPump& pump, THandlerGuard& guard, const TSeedClock& seedClock);
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // The components, in declaration order; owned by the window.
  QTimer* Timer1;
  QGroupBox* GroupBox1;
  QLabel* Label13;
  QLabel* Label15;
  QLabel* Label16;
  QLabel* Label17;
  QLabel* Label18;
  QLabel* Label19;
  QLineEdit* PercWinsEdit;
  QLineEdit* AvgProfitEdit;
  QLineEdit* DepositEdit;
  QLineEdit* NumTradesEdit;
  QLineEdit* AvgLossEdit;
  QLineEdit* MaxDrawdownEdit;
  QGroupBox* GroupBox2;
  QGroupBox* GroupBox3;
  QGroupBox* GroupBox4;
  QProgressBar* ProgressBar;
  QPushButton* StartButton;
  QLineEdit* NumRunsEdit;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* RiskOfRuinEdit;
  QLineEdit* ProfitPerTradeEdit;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* ReturnEdit;
  QLineEdit* BalanceEdit;
  QLabel* Label6;
  QLineEdit* PerLotEdit;
  QRadioButton* NoneRadioButton;
  QRadioButton* SimpleRadioButton;
  QRadioButton* AutoRadioButton;
  QLineEdit* SwitchEdit;
  QLabel* Label7;
  QLabel* Label8;
  QLineEdit* MaxLotsEdit;

  // The handlers; each event reaches them through the application's guard.
  void Button1Click();
  void FormShow();
  void FormClose();
  void NumRunsEditKeyPress(char& key);
  void Timer1Timer();
  void NoneRadioButtonClick();

  // Log-off, shutdown or a termination signal.
  void SessionEnding();

  // TMainWindowView over the controls; texts are Latin-1.
  [[nodiscard]] std::string GetText(TControl control) const override;
  void SetText(TControl control, const std::string& text) override;
  [[nodiscard]] bool IsChecked(TControl radioButton) const override;
  void SetEnabled(TControl control, bool enabled) override;
  void SetProgressMax(std::int32_t maximum) override;
  void SetProgressPosition(std::int32_t position) override;

  // Every length of the design multiplied by this when the window's font is
  // larger or smaller than the design font (1 on a 96 dpi screen with it).
  [[nodiscard]] double LayoutScale() const { return layoutScale_; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void BindEvents();
  [[nodiscard]] int Scaled(int designPixels) const;
  QGroupBox* MakeGroupBox(const char* caption, int top, int height);
  QLabel* MakeLabel(QGroupBox* box, std::string_view text, int left, int top, bool visible = true);
  // The label and the edit of one of the ten inputs, with the texts of the
  // input table.
  QLabel* MakeInputLabel(QGroupBox* box, TControl input, int left, int top, bool visible = true);
  QLineEdit* MakeInputEdit(QGroupBox* box, TControl input, int left, int top);
  QLineEdit* MakeResultEdit(QGroupBox* box, int left, int top);
  QRadioButton* MakeRadioButton(QGroupBox* box, TSizingMode mode, int left, int top);
  // True when the key press was swallowed.
  bool FilterTypedKey(QLineEdit& edit, const QKeyEvent& key);
  void UpdateRadioTabStops();
  [[nodiscard]] QWidget* Control(TControl control) const;
  [[nodiscard]] QLineEdit* Edit(TControl control) const;
  // The pixels of the progress bar's width that `position` fills; -1 for no
  // fill at all.
  [[nodiscard]] std::int64_t ProgressFill(std::int32_t position) const;

  THandlerGuard& guard_;
  double layoutScale_ = 1.0;
  bool shown_ = false;
  bool activatedOnce_ = false;
  std::int64_t drawnFill_ = 0;
  TSettingsFile settings_;
  std::unique_ptr<TMainFormLogic> logic_;
};

// Reads the decimal symbol of the user's locale into the number texts.
void ReadDecimalSeparatorFromLocale();

}  // namespace quorvan
