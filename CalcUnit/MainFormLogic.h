#pragma once
// The six handlers of the main window and its unit variables, written
// against TMainWindowView and TEventPump so that they build and run without
// the GUI toolkit. The Qt form beside them (MainForm.h) forwards its events
// here and does nothing else of its own.
//
// Window texts are in the window's 8-bit code page (Latin-1): every byte of a
// field text maps to one character and back.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "CalcUnit/EventPump.h"
#include "CalcUnit/MonotonicClock.h"
#include "QuorvanVersion.h"
#include "inputs/MainWindowView.h"
#include "settings/SettingsFile.h"
#include "simulation/SeedClock.h"
#include "simulation/TradeRandom.h"

namespace quorvan {

// Set by a press of StartButton that finds a simulation running, cleared when
// a simulation starts, read by the engine before each run. One for the
// program, like the window.
inline bool StopRequested = false;
// Advanced by two on every timer tick; drives the caption rotation.
inline std::int32_t CaptionTicks = 0;

// The caption shows the version's major and minor parts only.
inline constexpr std::string_view kShortCaption = "Quorvan " QUORVAN_CAPTION_VERSION;
inline constexpr std::string_view kLongCaption =
    "Quorvan " QUORVAN_CAPTION_VERSION " - \xA9 2026 the Quorvan developers";
// The button's caption is the only record of whether a simulation runs.
inline constexpr std::string_view kStartCaption = "Start simulation";
inline constexpr std::string_view kStopCaption = "Stop simulation";

// While a simulation runs, the waiting events are handled between runs at
// most once per this much wall time, so that a fast simulation is not slowed
// by the event loop; any event is handled at most this long plus one run
// after it arrived.
inline constexpr std::chrono::milliseconds kEventDrainInterval{2};

class TMainFormLogic {
public:
  // Every reference must outlive the logic. `clock` times the event drains
  // between simulation runs.
  TMainFormLogic(TMainWindowView& view, TEventPump& pump, const TSettingsFile& settings,
                 const TSeedClock& seedClock, const TMonotonicClock& clock = SteadyClock());

  // StartButton: starts a simulation, or stops the one that runs.
  void Button1Click();
  // Before the window is first shown: the short caption, then the stored
  // inputs.
  void FormShow();
  // The window is being closed: the inputs are saved and a quit is queued.
  // The window itself stays; the program ends once the event loop sees the
  // quit, which is after a running simulation has finished.
  void FormClose();
  // Every typed character of the ten input fields passes through here; a key
  // set to 0 is dropped.
  void NumRunsEditKeyPress(char& key);
  // Every 100 ms: StartButton's enabled state and the caption rotation.
  void Timer1Timer();
  // A sizing radio button has become checked.
  void NoneRadioButtonClick();

  // Log-off, shutdown or a termination signal: the inputs are saved as at a
  // close and a running simulation stops after its current run, so the
  // program can end promptly.
  void SessionEnding();

  [[nodiscard]] bool SimulationRunning() const;

private:
  TMainWindowView& view_;
  TEventPump& pump_;
  const TSettingsFile& settings_;
  const TSeedClock& seedClock_;
  const TMonotonicClock& clock_;
  // One generator for the program; each simulation reseeds it from the clock.
  TTradeRandom random_;
};

}  // namespace quorvan
