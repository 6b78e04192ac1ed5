#include "CalcUnit/MainFormLogic.h"

#include <array>
#include <exception>
#include <optional>
#include <string>

#include "inputs/InputFields.h"
#include "inputs/SizingButton.h"
#include "simulation/NumberTexts.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "simulation/SimulationHost.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

// Starting needs these non-empty; MaxLotsEdit and SwitchEdit are not looked
// at here.
constexpr std::array kRequiredForStart = {
    TControl::DepositEdit,   TControl::AvgProfitEdit, TControl::PercWinsEdit, TControl::MaxDrawdownEdit,
    TControl::AvgLossEdit,   TControl::NumTradesEdit, TControl::NumRunsEdit,  TControl::PerLotEdit,
};

// The strategy inputs that every sizing mode needs before StartButton is
// enabled.
constexpr std::array kRequiredInEveryMode = {
    TControl::DepositEdit, TControl::AvgProfitEdit, TControl::PercWinsEdit, TControl::MaxDrawdownEdit,
    TControl::AvgLossEdit, TControl::NumTradesEdit, TControl::NumRunsEdit,
};

constexpr std::int32_t kShortCaptionLimit = 450;
constexpr std::int32_t kLongCaptionFrom = 400;

template <std::size_t N>
bool AllNonEmpty(const TMainWindowView& view, const std::array<TControl, N>& controls) {
  for (const TControl control : controls) {
    if (view.GetText(control).empty()) return false;
  }
  return true;
}

// The first checked sizing button's mode, in the buttons' order; none when
// no button is checked.
std::optional<TSizingMode> CheckedSizing(const TMainWindowView& view) {
  for (const TSizingMode mode : kSizingModes) {
    if (view.IsChecked(SizingButton(mode))) return mode;
  }
  return std::nullopt;
}

TControl ResultEdit(TResultKind kind) {
  switch (kind) {
    case TResultKind::rkRiskOfRuin: return TControl::RiskOfRuinEdit;
    case TResultKind::rkBalance: return TControl::BalanceEdit;
    case TResultKind::rkReturn: return TControl::ReturnEdit;
    case TResultKind::rkProfitPerTrade: return TControl::ProfitPerTradeEdit;
  }
  return TControl::RiskOfRuinEdit;
}

// The window as the engine's host: the sizing mode from the radio buttons,
// the stop flag, and after each run the progress bar and, when due, the
// waiting events.
class TWindowHost final : public TSimulationHost {
public:
  TWindowHost(TMainWindowView& view, TEventPump& pump, const TMonotonicClock& clock)
      : view_(view), pump_(pump), clock_(clock), lastDrain_(clock.Now()) {}

  TSizingMode SizingMode() override { return CheckedSizing(view_).value_or(TSizingMode::smNone); }

  bool StopRequested() override { return quorvan::StopRequested; }

  // The view redraws the bar only when its fill changes, so the position
  // goes to it after every run. Draining the events costs about a
  // microsecond even when none is waiting, more than a short run, so it
  // waits until the interval has passed since the end of the last drain;
  // the events keep their order meanwhile.
  void RunFinished(std::int32_t index) override {
    view_.SetProgressPosition(index);
    if (clock_.Now() - lastDrain_ < kEventDrainInterval) return;
    pump_.PumpPendingEvents();
    lastDrain_ = clock_.Now();
  }

private:
  TMainWindowView& view_;
  TEventPump& pump_;
  const TMonotonicClock& clock_;
  std::chrono::nanoseconds lastDrain_;
};

// Puts StartButton back to idle when a press ends by an error, so that the
// next press starts a simulation instead of only asking for a stop.
class TIdleCaptionOnError {
public:
  explicit TIdleCaptionOnError(TMainWindowView& view) : view_(view) {}
  TIdleCaptionOnError(const TIdleCaptionOnError&) = delete;
  TIdleCaptionOnError& operator=(const TIdleCaptionOnError&) = delete;
  ~TIdleCaptionOnError() {
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
      view_.SetText(TControl::StartButton, std::string(kStartCaption));
    }
  }

private:
  TMainWindowView& view_;
  int exceptionsAtStart_ = std::uncaught_exceptions();
};

// Queues the quit of a close even when saving the inputs failed.
class TQuitOnExit {
public:
  explicit TQuitOnExit(TEventPump& pump) : pump_(pump) {}
  TQuitOnExit(const TQuitOnExit&) = delete;
  TQuitOnExit& operator=(const TQuitOnExit&) = delete;
  ~TQuitOnExit() { pump_.RequestQuit(); }

private:
  TEventPump& pump_;
};

}  // namespace

TMainFormLogic::TMainFormLogic(TMainWindowView& view, TEventPump& pump, const TSettingsFile& settings,
                               const TSeedClock& seedClock, const TMonotonicClock& clock)
    : view_(view), pump_(pump), settings_(settings), seedClock_(seedClock), clock_(clock) {}

bool TMainFormLogic::SimulationRunning() const { return view_.GetText(TControl::StartButton) == kStopCaption; }

void TMainFormLogic::Button1Click() {
  // A press while running always stops, whatever the fields hold: a stop
  // that an emptied field could block would leave the user stuck.
  if (SimulationRunning()) {
    StopRequested = true;
    return;
  }
  if (!AllNonEmpty(view_, kRequiredForStart)) return;

  view_.SetText(TControl::StartButton, std::string(kStopCaption));
  StopRequested = false;
  const TIdleCaptionOnError idleOnError(view_);

  for (const TResultKind kind : kResultKinds) view_.SetText(ResultEdit(kind), std::string());

  TSimulationParams params = ConvertInputFields(view_);
  const std::int32_t requestedRuns = params.NumRuns;
  params.NumRuns = ClampRunCount(requestedRuns);
  if (requestedRuns < kMinRuns) view_.SetText(TControl::NumRunsEdit, FormatInteger(kMinRuns));
  if (requestedRuns > kMaxRuns) view_.SetText(TControl::NumRunsEdit, FormatInteger(kMaxRuns));
  view_.SetProgressMax(params.NumRuns);

  TWindowHost host(view_, pump_, clock_);
  const TSimulationResult result = TRuinSimulator(seedClock_).Run(params, host, random_);

  // Each text is shown before the next value is computed, so a fault in a
  // later one leaves the earlier ones on screen.
  for (const TResultKind kind : kResultKinds) {
    view_.SetText(ResultEdit(kind), ResultText(kind, result, params, DecimalSeparator()));
  }

  view_.SetText(TControl::StartButton, std::string(kStartCaption));
}

void TMainFormLogic::FormShow() {
  view_.SetText(TControl::MainForm, std::string(kShortCaption));
  // Without a settings file the fields simply keep their defaults.
  static_cast<void>(settings_.LoadIntoFields(view_));
}

void TMainFormLogic::FormClose() {
  const TQuitOnExit quit(pump_);
  settings_.SaveFromFields(view_);
}

void TMainFormLogic::NumRunsEditKeyPress(char& key) {
  constexpr char kBackspace = '\b';
  if ((key < '0' || key > '9') && key != kBackspace) key = '\0';
}

void TMainFormLogic::Timer1Timer() {
  if (SimulationRunning()) {
    // Stop must stay at hand whatever the fields hold; the rule below only
    // decides whether a simulation can be started.
    view_.SetEnabled(TControl::StartButton, true);
  } else {
    bool startable = false;
    if (AllNonEmpty(view_, kRequiredInEveryMode)) {
      if (const std::optional<TSizingMode> mode = CheckedSizing(view_)) {
        // A mode that sizes by the balance needs its lot fields, one that
        // switches also the switch balance.
        const TSizingRule rule = SizingRule(*mode);
        const auto filled = [this](TControl control) { return !view_.GetText(control).empty(); };
        startable = (!SizesByBalance(rule) || (filled(TControl::MaxLotsEdit) && filled(TControl::PerLotEdit))) &&
                    (!rule.Switches || filled(TControl::SwitchEdit));
      }
    }
    view_.SetEnabled(TControl::StartButton, startable);
  }

  CaptionTicks += 1;
  if (CaptionTicks > kShortCaptionLimit) {
    view_.SetText(TControl::MainForm, std::string(kShortCaption));
    CaptionTicks = 0;
  }
  CaptionTicks += 1;
  if (CaptionTicks > kLongCaptionFrom) view_.SetText(TControl::MainForm, std::string(kLongCaption));
}

void TMainFormLogic::NoneRadioButtonClick() {
  // The lot fields serve only the modes that size by the balance.
  for (const TSizingMode mode : kSizingModes) {
    if (!view_.IsChecked(SizingButton(mode))) continue;
    const bool sizesByBalance = SizesByBalance(SizingRule(mode));
    view_.SetEnabled(TControl::MaxLotsEdit, sizesByBalance);
    view_.SetEnabled(TControl::PerLotEdit, sizesByBalance);
  }
}

void TMainFormLogic::SessionEnding() {
  settings_.SaveFromFields(view_);
  StopRequested = true;
}

}  // namespace quorvan
