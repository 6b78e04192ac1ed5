/*
 * Tests the main window's logic without a window: a text store stands for the controls, a scripted
 * pump for the event queue, and fixed or stepping clocks for time. A test sets field texts, calls
 * the handlers directly, and checks the texts, button states and progress left in the store. What
 * happens during a simulation is scripted on the pump, whose numbered calls run an action from
 * inside the press under test. Most expected results come from running the engine separately with
 * the same seed, so both sides draw the same trades. The pump counts its calls across presses, so
 * a script for a later press must allow for the earlier ones.
 */
#include "CalcUnit/MainFormLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "inputs/TextFieldStore.h"
#include "settings/SettingsFile.h"
#include "simulation/ErrorText.h"
#include "simulation/Exception.h"
#include "simulation/NumberTexts.h"
#include "simulation/ResultTexts.h"
#include "simulation/RuinSimulator.h"
#include "tests/CalcUnit/ScriptedPump.h"
#include "tests/CalcUnit/SteppingClock.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::ReadBytes;
using testing::TScriptedPump;
using testing::TSteppingClock;
using namespace std::chrono_literals;
using testing::TTemporaryDirectory;
using testing::WriteBytes;

// Shared by the fixture's seed clock and ExpectedTexts; with different seeds the two sides would
// play different trades.
constexpr std::uint32_t kSeed = 1700000000U;

// The engine on its own, for the results a press should show.
class TPlainHost final : public TSimulationHost {
public:
  TPlainHost(TSizingMode mode, std::int32_t stopAfter) : mode_(mode), stopAfter_(stopAfter) {}
  TSizingMode SizingMode() override { return mode_; }
  // Asks for a stop once `stopAfter_` runs have finished. A value equal to the run count lets the
  // simulation complete, while 1 gives the result of a press stopped during its first run.
  bool StopRequested() override { return finished_ >= stopAfter_; }
  void RunFinished(std::int32_t) override { ++finished_; }

private:
  TSizingMode mode_;
  std::int32_t stopAfter_;
  std::int32_t finished_ = 0;
};

// `params` keeps the full run count even for a stopped simulation; `stopAfter` alone says how many
// runs take place, as it does when the user presses stop.
TResultTexts ExpectedTexts(const TSimulationParams& params, TSizingMode mode, std::int32_t stopAfter) {
  const TFixedSeedClock clock(kSeed);
  TPlainHost host(mode, stopAfter);
  TTradeRandom random;
  const TSimulationResult result = TRuinSimulator(clock).Run(params, host, random);
  return MakeResultTexts(result, params, DecimalSeparator());
}

class MainFormLogicTest : public ::testing::Test {
protected:
  // These two variables live outside the fixture and keep their values from test to test, so a
  // stop or a caption position left by one test would leak into the next. The 200 runs lie within
  // the limits of 100 and 1000000, so a press leaves the field as it is.
  void SetUp() override {
    StopRequested = false;
    CaptionTicks = 0;
    view.SetText(TControl::NumRunsEdit, "200");
  }

  [[nodiscard]] TResultTexts ShownTexts() const {
    // Filled by position: the order must match the members of TResultTexts.
    return {view.GetText(TControl::RiskOfRuinEdit), view.GetText(TControl::BalanceEdit),
            view.GetText(TControl::ReturnEdit), view.GetText(TControl::ProfitPerTradeEdit)};
  }

  // The message the error box would show for what a press raised; empty
  // when the press raised nothing.
  std::string PressReportingError() {
    // Only the program's own Exception is caught; anything else escapes and fails the test.
    try {
      logic.Button1Click();
    } catch (const Exception& error) {
      return ErrorReportText(error.Message());
    }
    return {};
  }

  // Members are built in this order and destroyed in reverse. `settings` needs the directory's
  // path, and `logic` is given the other members, so it comes last.
  TTemporaryDirectory directory;
  TSettingsFile settings{directory / "Quorvan.cfg"};
  TTextFieldStore view;
  TScriptedPump pump;
  TFixedSeedClock seedClock{kSeed};
  // Every read of the clock is the drain interval later, so each run ends
  // with a drain of the waiting events.
  TSteppingClock clock{kEventDrainInterval};
  TMainFormLogic logic{view, pump, settings, seedClock, clock};
};

// Uses EXPECT rather than ASSERT, so one failing text does not hide the state of the other three.
void ExpectSameTexts(const TResultTexts& shown, const TResultTexts& expected) {
  EXPECT_EQ(shown.RiskOfRuinText, expected.RiskOfRuinText);
  EXPECT_EQ(shown.BalanceText, expected.BalanceText);
  EXPECT_EQ(shown.ReturnText, expected.ReturnText);
  EXPECT_EQ(shown.ProfitPerTradeText, expected.ProfitPerTradeText);
}

TEST_F(MainFormLogicTest, APressRunsEverySimulationAndShowsItsResults) {
  logic.Button1Click();

  TSimulationParams params;
  params.NumRuns = 200;
  ExpectSameTexts(ShownTexts(), ExpectedTexts(params, TSizingMode::smNone, 200));
  EXPECT_EQ(view.GetText(TControl::StartButton), "Start simulation");
  EXPECT_EQ(view.ProgressMax(), 200);
  // The position is the zero-based number of the last run, so it ends one below the maximum.
  EXPECT_EQ(view.ProgressPosition(), 199);
  // One drain per run, because the fixture's clock passes the interval at every read. The scripts
  // below rely on this: pump call n of a first press falls right after run n.
  EXPECT_EQ(pump.Calls(), 200);
  EXPECT_FALSE(StopRequested);
}

TEST_F(MainFormLogicTest, BalanceBeyond32BitsIsShownWithEveryDigit) {
  // Every trade wins 10000000: each run ends at 3000 + 350 × 10000000.
  view.SetText(TControl::AvgProfitEdit, "10000000");
  view.SetText(TControl::PercWinsEdit, "100");
  logic.Button1Click();
  // The sum lies above 2147483647, the largest signed 32-bit value, so a balance held in a 32-bit
  // integer would show a wrong number.
  EXPECT_EQ(view.GetText(TControl::BalanceEdit), "3500003000");
}

TEST_F(MainFormLogicTest, TheCheckedSizingButtonIsReadBeforeEveryRun) {
  view.Check(TControl::SimpleRadioButton);
  view.SetText(TControl::MaxLotsEdit, "7");
  logic.Button1Click();
  TSimulationParams params;
  params.NumRuns = 200;
  params.MaxLots = 7;
  ExpectSameTexts(ShownTexts(), ExpectedTexts(params, TSizingMode::smSimple, 200));

  // Switching to Automatic during the first run applies from the second one;
  // with a stop at the same time only the first run takes place.
  view.Check(TControl::NoneRadioButton);
  // The first press used up calls 1 to 200, so call 201 is the first drain of the second press.
  // Inside a running simulation the click means stop, which leaves a single run, and that run had
  // read its mode before the switch to Automatic.
  pump.At(201, [this] {
    view.Check(TControl::AutoRadioButton);
    logic.Button1Click();
  });
  logic.Button1Click();
  ExpectSameTexts(ShownTexts(), ExpectedTexts(params, TSizingMode::smNone, 1));
}

TEST_F(MainFormLogicTest, APressDoesNothingWhileAFieldItNeedsIsEmpty) {
  // MaxLotsEdit is not in this list: emptied, it does not hold the press back but makes it fail
  // with a conversion error, as the case EmptyMaxLotsInModeNone shows.
  for (const TControl field : {TControl::DepositEdit, TControl::AvgProfitEdit, TControl::PercWinsEdit,
                               TControl::MaxDrawdownEdit, TControl::AvgLossEdit, TControl::NumTradesEdit,
                               TControl::NumRunsEdit, TControl::PerLotEdit}) {
    SCOPED_TRACE(static_cast<int>(field));
    TTextFieldStore fresh;
    fresh.SetText(TControl::RiskOfRuinEdit, "old");
    fresh.SetText(field, "");
    // The pump is shared by the eight rounds, so the zero calls checked after the loop prove that
    // none of them started a run.
    TMainFormLogic freshLogic(fresh, pump, settings, seedClock);
    freshLogic.Button1Click();
    EXPECT_EQ(fresh.GetText(TControl::StartButton), "Start simulation");
    EXPECT_EQ(fresh.GetText(TControl::RiskOfRuinEdit), "old");
    // The store's initial maximum, still untouched: a press that had gone ahead would have set it
    // to the run count.
    EXPECT_EQ(fresh.ProgressMax(), 100);
  }
  EXPECT_EQ(pump.Calls(), 0);
}

TEST_F(MainFormLogicTest, ASecondPressStopsAfterTheRunInProgress) {
  // The second press arrives nested inside the first, from the drain after run one. It only asks
  // for a stop; the outer press then finishes and shows the results.
  pump.At(1, [this] { logic.Button1Click(); });
  logic.Button1Click();

  EXPECT_EQ(pump.Calls(), 1);
  EXPECT_EQ(view.ProgressPosition(), 0);
  TSimulationParams params;
  params.NumRuns = 200;
  // The averages are over the one run that took place.
  ExpectSameTexts(ShownTexts(), ExpectedTexts(params, TSizingMode::smNone, 1));
  EXPECT_EQ(view.GetText(TControl::StartButton), "Start simulation");
}

TEST_F(MainFormLogicTest, StopWorksEvenWhenAFieldWasEmptiedDuringTheSimulation) {
  // When idle, a press with an empty deposit does nothing, so the running state has to be
  // considered before the fields are. The timer tick in between must not take the stop away
  // either.
  pump.At(3, [this] {
    view.SetText(TControl::DepositEdit, "");
    logic.Timer1Timer();
    logic.Button1Click();
  });
  logic.Button1Click();
  EXPECT_EQ(pump.Calls(), 3);
  EXPECT_EQ(view.GetText(TControl::StartButton), "Start simulation");
}

TEST_F(MainFormLogicTest, TheRunCountIsClampedInTheFieldAndOnTheProgressBar) {
  view.SetText(TControl::NumRunsEdit, "50");
  logic.Button1Click();
  EXPECT_EQ(view.GetText(TControl::NumRunsEdit), "100");
  EXPECT_EQ(view.ProgressMax(), 100);
  EXPECT_EQ(pump.Calls(), 100);

  view.SetText(TControl::NumRunsEdit, "2000000");
  // The first press made 100 calls, so call 101 follows the first run of the second press.
  // Stopping there checks the upper limit without carrying out a million runs.
  pump.At(101, [this] { logic.Button1Click(); });
  logic.Button1Click();
  EXPECT_EQ(view.GetText(TControl::NumRunsEdit), "1000000");
  EXPECT_EQ(view.ProgressMax(), 1000000);
}

TEST_F(MainFormLogicTest, ResultsDivideByTheRunsCarriedOutWhateverTheRunFieldSaysLater) {
  pump.At(1, [this] {
    // A run count read again at the end would now be 0 instead of the one run carried out, which
    // would spoil the averages or raise an error.
    view.SetText(TControl::NumRunsEdit, "0");
    logic.Button1Click();
  });
  EXPECT_EQ(PressReportingError(), "");
  TSimulationParams params;
  params.NumRuns = 200;
  ExpectSameTexts(ShownTexts(), ExpectedTexts(params, TSizingMode::smNone, 1));
}

// One failing press: `Text` goes into `Field` under the sizing button `Sizing`, and `BoxText` is
// the exact message expected.
struct TErrorCase {
  const char* Name;
  TControl Field;
  const char* Text;
  TControl Sizing;
  const char* BoxText;
  // Result fields holding a text after the failed press.
  std::vector<TControl> Shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TErrorCase& c, std::ostream* out) { *out << c.Name; }

class MainFormLogicErrorTest : public MainFormLogicTest, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(MainFormLogicErrorTest, AFailedPressReportsAndReturnsToIdle) {
  const TErrorCase& c = GetParam();
  view.SetText(c.Field, c.Text);
  view.Check(c.Sizing);
  for (const TControl result : {TControl::RiskOfRuinEdit, TControl::BalanceEdit, TControl::ReturnEdit,
                                TControl::ProfitPerTradeEdit}) {
    // Puts a text in every result field first, so that a field found empty afterwards was cleared
    // by the press and not merely empty from the start.
    view.SetText(result, "old");
  }

  EXPECT_EQ(PressReportingError(), c.BoxText);

  for (const TControl result : {TControl::RiskOfRuinEdit, TControl::BalanceEdit, TControl::ReturnEdit,
                                TControl::ProfitPerTradeEdit}) {
    const bool shown = std::find(c.Shown.begin(), c.Shown.end(), result) != c.Shown.end();
    EXPECT_EQ(view.GetText(result).empty(), !shown) << static_cast<int>(result);
  }
  EXPECT_EQ(view.GetText(TControl::StartButton), "Start simulation");

  // The next press starts a simulation again.
  view.SetText(c.Field, TTextFieldStore().GetText(c.Field));
  view.Check(TControl::NoneRadioButton);
  // The failed press may already have completed its runs, as with a zero deposit, so only the
  // calls of the new press are counted.
  const int callsBefore = pump.Calls();
  EXPECT_EQ(PressReportingError(), "");
  EXPECT_EQ(pump.Calls() - callsBefore, 200);
  EXPECT_FALSE(view.GetText(TControl::ProfitPerTradeEdit).empty());
}

// The cases fail at different stages. A text that does not convert, such as 2147483648, one above
// the 32-bit limit, leaves every result empty. A zero deposit lets the runs finish and two results
// appear before the return is divided by it. The names become part of the test names, so they must
// be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Errors, MainFormLogicErrorTest,
    ::testing::Values(
        TErrorCase{"Letters", TControl::DepositEdit, "abc", TControl::NoneRadioButton,
                   "'abc' is not a valid integer value.", {}},
        TErrorCase{"EmptyMaxLotsInModeNone", TControl::MaxLotsEdit, "", TControl::NoneRadioButton,
                   "'' is not a valid integer value.", {}},
        TErrorCase{"TooLarge", TControl::NumTradesEdit, "2147483648", TControl::NoneRadioButton,
                   "'2147483648' is not a valid integer value.", {}},
        TErrorCase{"ZeroPerLot", TControl::PerLotEdit, "0", TControl::SimpleRadioButton,
                   "Floating point division by zero.", {}},
        TErrorCase{"ZeroDeposit", TControl::DepositEdit, "0", TControl::NoneRadioButton,
                   "Floating point division by zero.", {TControl::RiskOfRuinEdit, TControl::BalanceEdit}}),
    [](const ::testing::TestParamInfo<TErrorCase>& param) { return std::string(param.param.Name); });

// Differs from the ZeroDeposit case only in the dividend: a nonzero value over zero reports a
// division by zero, while 0 / 0 reports an invalid operation. The balance is shown before the
// error is raised.
TEST_F(MainFormLogicTest, ZeroOverZeroIsAnInvalidOperation) {
  // A zero deposit and nothing won or lost leaves every balance at zero.
  view.SetText(TControl::DepositEdit, "0");
  view.SetText(TControl::AvgProfitEdit, "0");
  view.SetText(TControl::AvgLossEdit, "0");
  EXPECT_EQ(PressReportingError(), "Invalid floating point operation.");
  EXPECT_EQ(view.GetText(TControl::BalanceEdit), "0");
}

struct TTimerCase {
  TControl Sizing;
  TControl Emptied;
  bool Enabled;
};

TEST_F(MainFormLogicTest, TheTimerEnablesStartOnlyWhenTheModeHasItsInputs) {
  const TControl none = TControl::NoneRadioButton;
  const TControl simple = TControl::SimpleRadioButton;
  const TControl automatic = TControl::AutoRadioButton;
  const TControl nothing = TControl::RiskOfRuinEdit;  // emptying it changes nothing
  // The timer and the press apply separate rules. Without sizing the timer ignores an empty
  // PerLotEdit, although a press then does nothing, as APressDoesNothingWhileAFieldItNeedsIsEmpty
  // shows. SwitchEdit matters to Automatic alone.
  const std::vector<TTimerCase> cases = {
      {none, nothing, true},
      {none, TControl::DepositEdit, false},
      {none, TControl::NumRunsEdit, false},
      {none, TControl::MaxLotsEdit, true},
      {none, TControl::PerLotEdit, true},
      {simple, nothing, true},
      {simple, TControl::MaxLotsEdit, false},
      {simple, TControl::PerLotEdit, false},
      {simple, TControl::SwitchEdit, true},
      {simple, TControl::NumTradesEdit, false},
      {automatic, nothing, true},
      {automatic, TControl::SwitchEdit, false},
      {automatic, TControl::PerLotEdit, false},
      {automatic, TControl::MaxDrawdownEdit, false},
  };
  for (const TTimerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.Sizing) << " " << static_cast<int>(c.Emptied));
    TTextFieldStore fresh;
    fresh.Check(c.Sizing);
    fresh.SetText(c.Emptied, "");
    // Starts the button in the opposite state, so that a timer that changed nothing would fail the
    // check.
    fresh.SetEnabled(TControl::StartButton, !c.Enabled);
    TMainFormLogic freshLogic(fresh, pump, settings, seedClock);
    freshLogic.Timer1Timer();
    EXPECT_EQ(fresh.IsEnabled(TControl::StartButton), c.Enabled);
    // Only emptiness counts, not whether the text is a number.
    fresh.SetText(c.Emptied, "x");
    freshLogic.Timer1Timer();
    EXPECT_TRUE(fresh.IsEnabled(TControl::StartButton));
  }
}

TEST_F(MainFormLogicTest, WhileRunningTheTimerKeepsStopAtHand) {
  bool enabledDuringRun = false;
  pump.At(2, [this, &enabledDuringRun] {
    view.SetText(TControl::NumRunsEdit, "");
    // Sets up both reasons for a disabled button, an empty field and the disabled state itself;
    // the tick has to enable it regardless, or the user could not stop.
    view.SetEnabled(TControl::StartButton, false);
    logic.Timer1Timer();
    enabledDuringRun = view.IsEnabled(TControl::StartButton);
    // Ends the simulation at this second drain, which the call count below confirms.
    logic.Button1Click();
  });
  logic.Button1Click();
  EXPECT_TRUE(enabledDuringRun);
  EXPECT_EQ(pump.Calls(), 2);

  // Back to idle, the same empty field disables Start again.
  logic.Timer1Timer();
  EXPECT_FALSE(view.IsEnabled(TControl::StartButton));
}

TEST_F(MainFormLogicTest, TheCaptionRotatesTwoHundredTicksShortThenTwentySixLong) {
  logic.FormShow();
  const std::string shortCaption(kShortCaption);
  const std::string longCaption(kLongCaption);
  std::vector<std::string> captions(1, "");  // captions[tick], tick from 1
  // 700 ticks take in the first long phase and two complete cycles after it, so a cycle that
  // drifted by one tick would show.
  for (int tick = 1; tick <= 700; ++tick) {
    logic.Timer1Timer();
    captions.push_back(view.GetText(TControl::MainForm));
  }
  // The first long phase lasts 25 ticks, 201 to 225, and the later ones 26. From tick 226 the
  // pattern repeats every 226 ticks: tick 425 gives 199 and is short, 426 gives 200 and is long,
  // 451 gives 225 and is long, and 452 is back at 0.
  const auto expected = [&](int tick) {
    if (tick <= 200) return shortCaption;
    if (tick <= 225) return longCaption;
    const int inCycle = (tick - 226) % 226;
    return inCycle < 200 ? shortCaption : longCaption;
  };
  for (int tick = 1; tick <= 700; ++tick) {
    // Stops at the first wrong tick, since one shifted phase would make many later ticks fail too.
    ASSERT_EQ(captions[static_cast<std::size_t>(tick)], expected(tick)) << "tick " << tick;
  }
  EXPECT_NE(longCaption.find("the Quorvan developers"), std::string::npos);
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // long caption begins with the short one.
  EXPECT_EQ(longCaption.rfind(shortCaption, 0), 0U);
}

TEST_F(MainFormLogicTest, TheSizingButtonsEnableOnlyTheirFields) {
  view.SetText(TControl::MaxLotsEdit, "");
  // The three buttons share one handler, which goes by the button that is checked, so the check
  // has to come before the call.
  const auto click = [this](TControl button) {
    view.Check(button);
    logic.NoneRadioButtonClick();
  };
  click(TControl::SimpleRadioButton);
  EXPECT_TRUE(view.IsEnabled(TControl::MaxLotsEdit));
  EXPECT_TRUE(view.IsEnabled(TControl::PerLotEdit));
  click(TControl::NoneRadioButton);
  EXPECT_FALSE(view.IsEnabled(TControl::MaxLotsEdit));
  EXPECT_FALSE(view.IsEnabled(TControl::PerLotEdit));
  // Disabling the fields leaves their texts alone, both the emptied one and the initial 1000.
  EXPECT_EQ(view.GetText(TControl::MaxLotsEdit), "");
  EXPECT_EQ(view.GetText(TControl::PerLotEdit), "1000");
  click(TControl::AutoRadioButton);
  EXPECT_TRUE(view.IsEnabled(TControl::MaxLotsEdit));
  EXPECT_TRUE(view.IsEnabled(TControl::PerLotEdit));
  EXPECT_FALSE(view.IsEnabled(TControl::SwitchEdit));
}

TEST_F(MainFormLogicTest, OnlyDigitsAndBackspaceGetThroughTheKeyFilter) {
  // Counts in an int because a char cannot reach 256, so the loop would not end. The filter gets
  // the key by reference and blocks it by writing '\0'.
  for (int code = 0; code < 256; ++code) {
    char key = static_cast<char>(code);
    logic.NumRunsEditKeyPress(key);
    const bool passes = (code >= '0' && code <= '9') || code == 8;
    EXPECT_EQ(key, passes ? static_cast<char>(code) : '\0') << "code " << code;
  }
}

TEST_F(MainFormLogicTest, ShowSetsTheCaptionAndLoadsTheSevenInputs) {
  logic.FormShow();
  EXPECT_EQ(view.GetText(TControl::MainForm), "Quorvan 0.1");
  // No settings file exists yet in the new directory, so the initial texts stay.
  EXPECT_EQ(view.GetText(TControl::DepositEdit), "3000");

  // One value per line with CRLF endings, the deposit first and the trades and runs last. The lots
  // field is not among the seven, so it keeps its 1000 below.
  WriteBytes(directory / "Quorvan.cfg", "4000\r\n60\r\n45\r\n20\r\n30\r\n100\r\n500\r\n");
  TTextFieldStore loaded;
  TMainFormLogic(loaded, pump, settings, seedClock).FormShow();
  EXPECT_EQ(loaded.GetText(TControl::DepositEdit), "4000");
  EXPECT_EQ(loaded.GetText(TControl::NumTradesEdit), "100");
  EXPECT_EQ(loaded.GetText(TControl::NumRunsEdit), "500");
  EXPECT_EQ(loaded.GetText(TControl::PerLotEdit), "1000");
}

TEST_F(MainFormLogicTest, CloseSavesTheInputsAndQueuesAQuit) {
  logic.FormClose();
  EXPECT_EQ(ReadBytes(directory / "Quorvan.cfg"), "3000\r\n55\r\n50\r\n30\r\n25\r\n350\r\n200\r\n");
  EXPECT_TRUE(pump.QuitWaiting());
  // The quit is only queued by the close; it takes effect when the pump next handles its events.
  EXPECT_FALSE(pump.QuitRequested());
  pump.PumpPendingEvents();
  EXPECT_TRUE(pump.QuitRequested());
}

TEST_F(MainFormLogicTest, ACloseDuringASimulationSavesAtOnceAndLetsItFinish) {
  std::vector<std::string> savedAtClose;
  // Each close changes the deposit first and reads the file back at once, so the two saved texts
  // show that saving happens inside the handler and not at the end of the simulation.
  pump.At(5, [this, &savedAtClose] {
    view.SetText(TControl::DepositEdit, "4000");
    logic.FormClose();
    savedAtClose.push_back(ReadBytes(directory / "Quorvan.cfg"));
  });
  pump.At(9, [this, &savedAtClose] {
    view.SetText(TControl::DepositEdit, "5000");
    logic.FormClose();
    savedAtClose.push_back(ReadBytes(directory / "Quorvan.cfg"));
  });
  view.SetText(TControl::NumRunsEdit, "50");
  logic.Button1Click();

  // Has to stop the test on failure, since the next checks index both entries.
  ASSERT_EQ(savedAtClose.size(), 2U);
  // The run count had already been clamped when the window was closed.
  EXPECT_EQ(savedAtClose[0], "4000\r\n55\r\n50\r\n30\r\n25\r\n350\r\n100\r\n");
  EXPECT_EQ(savedAtClose[1], "5000\r\n55\r\n50\r\n30\r\n25\r\n350\r\n100\r\n");
  // The quit requests did not cut the simulation short.
  EXPECT_EQ(pump.Calls(), 100);
  EXPECT_TRUE(pump.QuitRequested());
  EXPECT_EQ(pump.QuitsTaken(), 2);
  EXPECT_FALSE(view.GetText(TControl::ProfitPerTradeEdit).empty());
  EXPECT_EQ(view.GetText(TControl::StartButton), "Start simulation");
}

TEST_F(MainFormLogicTest, TheEndOfTheSessionSavesAndStopsTheSimulation) {
  // Unlike a close, the end of the session also stops the runs, here after the fourth, and queues
  // no quit.
  pump.At(4, [this] {
    view.SetText(TControl::AvgLossEdit, "26");
    logic.SessionEnding();
  });
  logic.Button1Click();
  EXPECT_EQ(pump.Calls(), 4);
  EXPECT_EQ(ReadBytes(directory / "Quorvan.cfg"), "3000\r\n55\r\n50\r\n30\r\n26\r\n350\r\n200\r\n");
  EXPECT_FALSE(pump.QuitWaiting());
}

TEST_F(MainFormLogicTest, FastRunsDrainTheEventsOnlyOnceTheIntervalHasPassed) {
  // A quarter of the interval per clock read: the first drain comes after the
  // fourth run, and then one every four runs.
  TSteppingClock fastClock(std::chrono::nanoseconds(kEventDrainInterval) / 4);
  TMainFormLogic fastLogic(view, pump, settings, seedClock, fastClock);
  fastLogic.Button1Click();
  // 200 runs with a drain after every fourth make 200 / 4 = 50 calls.
  EXPECT_EQ(pump.Calls(), 50);
  // The bar still hears of every run; the view decides what to redraw.
  EXPECT_EQ(view.ProgressPosition(), 199);

  // A stop waiting since the first run is seen at the first drain: the run
  // in progress and the ones within the interval still take place.
  pump.At(51, [&fastLogic] { fastLogic.Button1Click(); });
  // Call 51 is the first drain of this press and follows its fourth run, hence the 4 runs in the
  // expected results.
  fastLogic.Button1Click();
  EXPECT_EQ(pump.Calls(), 51);
  TSimulationParams params;
  params.NumRuns = 200;
  ExpectSameTexts(ShownTexts(), ExpectedTexts(params, TSizingMode::smNone, 4));
}

TEST_F(MainFormLogicTest, RunsLongerThanTheIntervalDrainAfterEachRun) {
  TSteppingClock slowClock(5ms);
  TMainFormLogic slowLogic(view, pump, settings, seedClock, slowClock);
  slowLogic.Button1Click();
  // However far a run exceeds the interval, it brings one drain and not several to catch up.
  EXPECT_EQ(pump.Calls(), 200);
}

}  // namespace
}  // namespace quorvan
