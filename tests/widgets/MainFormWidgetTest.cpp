// The Qt window on the offscreen platform: geometry and keyboard order of the
// design, the key filter on real key events, paste through the clipboard, the
// radio buttons, the progress bar's range, the error box and a close during a
// simulation.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

#include "CalcUnit/MainForm.h"
#include "CalcUnit/MainFormLogic.h"
#include "app/Application.h"
#include "settings/SettingsFile.h"
#include "simulation/NumberTexts.h"
#include "simulation/SeedClock.h"

namespace quorvan {

// Drives a real TMainForm with mouse clicks, key events and timers and checks its widgets and the
// Quorvan.cfg it writes. QtTest calls init and cleanup around each test function, so each starts
// with a new form in an empty temporary directory, while one TApplication serves the whole run. A
// click on the start button returns only when the simulation or the error box is over. Whatever
// has to happen in between is therefore queued with a timer before the click and runs from the
// event handling inside it.
class MainFormWidgetTest : public QObject {
  Q_OBJECT

public:
  explicit MainFormWidgetTest(TApplication& application) : application_(application) {}

private slots:
  // QtTest recognises init and cleanup by name and runs the other private slots in the order
  // declared here, so this list is also the running order.
  void init();
  void cleanup();
  void geometryFollowsTheDesign();
  void initialStatesFollowTheDesign();
  void tabCyclesThroughTheControlsInDesignOrder();
  void tabOrderTakesInTheMoneyManagementFieldsWhenSizing();
  void keyFilterLetsOnlyDigitsAndBackspaceThrough();
  void pastedTextLosesTheCharactersThatWouldBreakTheSettingsFile();
  void resultFieldsTakeNoTyping();
  void radioButtonsRaiseTheirClickOnlyWhenBecomingChecked();
  void progressBarAcceptsAMillion();
  void aPressRunsASimulationThroughTheRealPump();
  void aSecondPressStopsTheSimulation();
  void errorBoxShowsTheMessageAsPlainText();
  void localeChangeRereadsTheDecimalSeparator();
  // These end the application's event loop, after which no modal loop
  // runs any more: they come last, the one that needs none at the end.
  void theEndOfTheSessionSavesAndDismissesAnErrorBox();
  void closeDuringASimulationSavesAndLetsItFinish();

private:
  // Turns a design measure into screen pixels, rounding to the nearest: at a scale of 1.25 a width
  // of 81 is 101.25 and becomes 101.
  [[nodiscard]] int Scaled(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * form_->LayoutScale()));
  }
  [[nodiscard]] std::vector<QWidget*> TabCycle(int steps);
  void Activate();

  // Shared by every test, so a quit request made in one of them is still there for those that
  // follow.
  TApplication& application_;
  TFixedSeedClock seedClock_{1700000000U};
  std::unique_ptr<QTemporaryDir> workingDirectory_;
  QString previousDirectory_;
  // Declared last and so destroyed first, before the seed clock and the directory it was working
  // with.
  std::unique_ptr<TMainForm> form_;
};

void MainFormWidgetTest::init() {
  // The window reads and writes Quorvan.cfg in the working directory.
  workingDirectory_ = std::make_unique<QTemporaryDir>();
  QVERIFY(workingDirectory_->isValid());
  previousDirectory_ = QDir::currentPath();
  // Must come before the form is made, or the form would use the settings file of the directory
  // the tests were started from.
  QVERIFY(QDir::setCurrent(workingDirectory_->path()));
  // These two variables live outside the form, so a new form does not bring them back to their
  // starting values.
  StopRequested = false;
  CaptionTicks = 0;
  form_ = std::make_unique<TMainForm>(application_, application_, seedClock_);
  form_->show();
  // The tests ask about visibility and send events to the widgets, which needs a window that is
  // really on the screen.
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void MainFormWidgetTest::cleanup() {
  // The form goes first, while its working directory is still there. The previous directory is
  // restored next, so that the temporary one is no longer current when it is removed.
  form_.reset();
  QVERIFY(QDir::setCurrent(previousDirectory_));
  workingDirectory_.reset();
}

void MainFormWidgetTest::Activate() {
  form_->activateWindow();
  // Keyboard focus exists only in an active window, so tests that type or tab wait for the
  // activation first.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Returns steps + 1 widgets, the first being the one focused at the start. The focus is asked for
// again at each step, because the next Tab has to go to the widget the last one reached.
std::vector<QWidget*> MainFormWidgetTest::TabCycle(int steps) {
  std::vector<QWidget*> visited{QApplication::focusWidget()};
  for (int step = 0; step < steps; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  return visited;
}

void MainFormWidgetTest::geometryFollowsTheDesign() {
  TMainForm& f = *form_;
  // The design font, or one of the same height, on the 96 dpi offscreen screen.
  QCOMPARE(f.LayoutScale(), 1.0);
  QCOMPARE(f.size(), QSize(337, 385));
  // Equal minimum and maximum sizes mean that the user cannot resize the window.
  QCOMPARE(f.minimumSize(), f.maximumSize());
  QCOMPARE(f.pos(), QPoint(279, 130));
  QCOMPARE(f.windowTitle(), QStringLiteral("Quorvan 0.1"));
  QCOMPARE(f.windowHandle()->title(), QStringLiteral("Quorvan 0.1"));
  const Qt::WindowFlags flags = f.windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

  struct TPlacement {
    QWidget* Widget;
    QWidget* Parent;
    // Relative to the parent, as QWidget::geometry is: the edits are measured from their group box
    // and not from the window.
    QRect Design;
  };
  const std::vector<TPlacement> placements = {
      {f.GroupBox1, &f, {8, 8, 321, 105}},         {f.GroupBox2, &f, {8, 120, 321, 81}},
      {f.GroupBox3, &f, {8, 208, 321, 81}},        {f.GroupBox4, &f, {8, 296, 321, 81}},
      {f.PercWinsEdit, f.GroupBox1, {72, 72, 81, 21}}, {f.AvgProfitEdit, f.GroupBox1, {72, 48, 81, 21}},
      {f.DepositEdit, f.GroupBox1, {72, 24, 81, 21}},  {f.NumTradesEdit, f.GroupBox1, {224, 72, 81, 21}},
      {f.AvgLossEdit, f.GroupBox1, {224, 48, 81, 21}}, {f.MaxDrawdownEdit, f.GroupBox1, {224, 24, 81, 21}},
      {f.PerLotEdit, f.GroupBox2, {224, 48, 81, 21}},  {f.SwitchEdit, f.GroupBox2, {224, 72, 81, 21}},
      {f.MaxLotsEdit, f.GroupBox2, {224, 24, 81, 21}}, {f.NoneRadioButton, f.GroupBox2, {16, 22, 81, 17}},
      {f.SimpleRadioButton, f.GroupBox2, {16, 38, 81, 17}}, {f.AutoRadioButton, f.GroupBox2, {16, 54, 81, 17}},
      {f.ProgressBar, f.GroupBox3, {16, 60, 289, 9}},  {f.StartButton, f.GroupBox3, {16, 22, 137, 25}},
      {f.NumRunsEdit, f.GroupBox3, {224, 24, 81, 21}}, {f.RiskOfRuinEdit, f.GroupBox4, {72, 48, 81, 21}},
      {f.ProfitPerTradeEdit, f.GroupBox4, {72, 24, 81, 21}}, {f.ReturnEdit, f.GroupBox4, {224, 48, 81, 21}},
      {f.BalanceEdit, f.GroupBox4, {224, 24, 81, 21}},
  };
  for (const TPlacement& p : placements) {
    QCOMPARE(p.Widget->parentWidget(), p.Parent);
    // Position and size are scaled one by one, each with its own rounding.
    const QRect expected(Scaled(p.Design.x()), Scaled(p.Design.y()), Scaled(p.Design.width()),
                         Scaled(p.Design.height()));
    QCOMPARE(p.Widget->geometry(), expected);
  }
  // The group boxes end 8 pixels short of the client area's right and bottom.
  QCOMPARE(f.width() - f.GroupBox1->geometry().right() - 1, 8);
  // QRect::bottom is the last row inside the rectangle, hence the extra 1: the box covers rows 296
  // to 376, and 385 - 376 - 1 is 8.
  QCOMPARE(f.height() - f.GroupBox4->geometry().bottom() - 1, 8);

  // Every label stands 3 pixels below the top of the edit it names.
  const std::vector<std::pair<QLabel*, QWidget*>> labelled = {
      {f.Label13, f.DepositEdit}, {f.Label19, f.MaxDrawdownEdit}, {f.Label8, f.MaxLotsEdit},
      {f.Label6, f.PerLotEdit},   {f.Label1, f.NumRunsEdit},      {f.Label5, f.ReturnEdit},
  };
  for (const auto& [label, edit] : labelled) {
    // The offset is scaled like the placements, so the check does not assume a scale of 1.
    QCOMPARE(label->y(), edit->y() + Scaled(3));
    QVERIFY(label->geometry().right() < edit->x());
  }
}

// The working directory is new and empty, so what shows here are the form's own defaults and not
// saved values.
void MainFormWidgetTest::initialStatesFollowTheDesign() {
  TMainForm& f = *form_;
  QCOMPARE(f.GroupBox2->title(), QStringLiteral("Money management"));
  QCOMPARE(f.DepositEdit->text(), QStringLiteral("3000"));
  QCOMPARE(f.SwitchEdit->text(), QStringLiteral("10000"));
  QCOMPARE(f.StartButton->text(), QStringLiteral("Start simulation"));
  QVERIFY(f.NoneRadioButton->isChecked());
  QVERIFY(!f.PerLotEdit->isEnabled());
  QVERIFY(!f.MaxLotsEdit->isEnabled());
  QVERIFY(!f.SwitchEdit->isEnabled());
  // isVisible is false for any widget in a hidden window, so this tells something only because
  // init has shown the form and PerLotEdit, checked below, is visible.
  QVERIFY(!f.SwitchEdit->isVisible());
  QVERIFY(!f.Label7->isVisible());
  QVERIFY(f.PerLotEdit->isVisible());
  QVERIFY(!f.ProgressBar->isTextVisible());
  QCOMPARE(f.ProgressBar->maximum(), 100);
  QCOMPARE(f.Timer1->interval(), 100);
  QVERIFY(f.Timer1->isActive());
  for (QLineEdit* result : {f.RiskOfRuinEdit, f.ProfitPerTradeEdit, f.ReturnEdit, f.BalanceEdit}) {
    // Read-only but enabled: the fields refuse typing yet can still take the focus and have their
    // text selected.
    QVERIFY(result->isReadOnly());
    QVERIFY(result->isEnabled());
    QVERIFY(result->text().isEmpty());
    QCOMPARE(result->palette().color(QPalette::Base), QColor(223, 223, 223));
  }
}

void MainFormWidgetTest::tabCyclesThroughTheControlsInDesignOrder() {
  Activate();
  TMainForm& f = *form_;
  QCOMPARE(QApplication::focusWidget(), f.PercWinsEdit);
  // The first activation selects the field's text, so typing replaces it.
  QCOMPARE(f.PercWinsEdit->selectedText(), QStringLiteral("50"));

  // Thirteen steps visit the 13 tab stops and return to the first. The disabled money management
  // edits are passed over, and the radio buttons are one stop, the checked button.
  const std::vector<QWidget*> expected = {
      f.PercWinsEdit,   f.AvgProfitEdit,   f.DepositEdit, f.NumTradesEdit,  f.AvgLossEdit,
      f.MaxDrawdownEdit, f.NoneRadioButton, f.StartButton, f.NumRunsEdit,    f.RiskOfRuinEdit,
      f.ProfitPerTradeEdit, f.ReturnEdit,  f.BalanceEdit, f.PercWinsEdit,
  };
  QCOMPARE(TabCycle(13), expected);
  // Tab selects the whole text of the edit it reaches.
  QTest::keyClick(f.PercWinsEdit, Qt::Key_Tab);
  QCOMPARE(f.AvgProfitEdit->selectedText(), QStringLiteral("55"));
}

void MainFormWidgetTest::tabOrderTakesInTheMoneyManagementFieldsWhenSizing() {
  Activate();
  TMainForm& f = *form_;
  // Choosing this button enables PerLotEdit and MaxLotsEdit and makes it the group's tab stop in
  // place of NoneRadioButton, which is what the expected order below rests on.
  QTest::mouseClick(f.SimpleRadioButton, Qt::LeftButton);
  f.MaxDrawdownEdit->setFocus(Qt::TabFocusReason);
  const std::vector<QWidget*> expected = {f.MaxDrawdownEdit, f.PerLotEdit, f.SimpleRadioButton, f.MaxLotsEdit,
                                          f.StartButton};
  QCOMPARE(TabCycle(4), expected);
}

void MainFormWidgetTest::keyFilterLetsOnlyDigitsAndBackspaceThrough() {
  Activate();
  QLineEdit* edit = form_->NumRunsEdit;
  edit->setFocus(Qt::MouseFocusReason);
  // The field starts with a default text, and the comparisons below count on the typed characters
  // alone.
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("1a2"));
  QCOMPARE(edit->text(), QStringLiteral("12"));
  // Of these five characters only the 5 passes, which turns 12 into 125.
  QTest::keyClicks(edit, QStringLiteral("-5 .x"));
  // Characters beyond ASCII, as a keyboard layout would deliver them.
  for (const QString& typed : {QStringLiteral("\u00e9"), QStringLiteral("\u20ac"), QStringLiteral("\u0663")}) {
    // Built by hand because QTest::keyClicks is meant for plain ASCII. The last of the three
    // characters is an Arabic-Indic digit: Unicode counts it as a digit, but the filter has to
    // refuse it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(edit, &press);
  }
  QCOMPARE(edit->text(), QStringLiteral("125"));
  // Neither key may change the text: Return inserts nothing, and Ctrl+C is a command although it
  // is made with a letter key.
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(edit->text(), QStringLiteral("125"));
  // Backspace is a typed character that passes; keys without a character
  // (arrows, Home, Delete) still move and delete.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(edit->text(), QStringLiteral("12"));
  // Home and Delete take the 1 off the front of 12, Right steps past the remaining 2, and the 9
  // lands behind it, giving 29.
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClicks(edit, QStringLiteral("9"));
  QCOMPARE(edit->text(), QStringLiteral("29"));
}

void MainFormWidgetTest::pastedTextLosesTheCharactersThatWouldBreakTheSettingsFile() {
  Activate();
  TMainForm& f = *form_;
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Takes the way of pasting as a parameter, so that the shortcut and the direct paste call go
  // through the same steps.
  const auto pasteInto = [&](QLineEdit* edit, const QString& pasted, auto paste) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->clear();
    clipboard->setText(pasted);
    // Confirms that the clipboard holds the odd characters unchanged; otherwise a passing test
    // might only show that they were lost on the way to the field.
    QCOMPARE(clipboard->text(), pasted);
    paste(edit);
  };
  const auto shiftInsert = [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); };
  // The context menu's Paste entry.
  const auto menuPaste = [](QLineEdit* edit) { edit->paste(); };

  pasteInto(f.DepositEdit, QStringLiteral("12\n34"), shiftInsert);
  // The settings file gives each field one line, so a break left in the text would push the later
  // fields onto the wrong lines.
  QCOMPARE(f.DepositEdit->text(), QStringLiteral("1234"));
  pasteInto(f.AvgProfitEdit, QStringLiteral("\r\n5\r6\n"), menuPaste);
  QCOMPARE(f.AvgProfitEdit->text(), QStringLiteral("56"));
  // The literal is split because the hex escape would otherwise take the 5 as another of its
  // digits.
  pasteInto(f.PercWinsEdit, QString::fromLatin1("4\x1a" "5", 3), shiftInsert);
  QCOMPARE(f.PercWinsEdit->text(), QStringLiteral("45"));
  // The length is given because a C string would end at the zero character, and the literal is
  // split so that the 1 is not read as part of the octal escape.
  pasteInto(f.MaxDrawdownEdit, QString::fromLatin1("3\0" "1", 3), menuPaste);
  QCOMPARE(f.MaxDrawdownEdit->text(), QStringLiteral("31"));
  // Every other character is pasted as it is, and the cursor stays after it.
  pasteInto(f.AvgLossEdit, QStringLiteral("2a\t\u00e9\u20ac"), shiftInsert);
  // Pasting is looser than typing: the letter stays here although the key filter would refuse it.
  QCOMPARE(f.AvgLossEdit->text(), QStringLiteral("2a\t\u00e9\u20ac"));
  f.NumTradesEdit->setFocus(Qt::MouseFocusReason);
  f.NumTradesEdit->setText(QStringLiteral("19"));
  // The cursor stands between the 1 and the 9. The two breaks are dropped and the 7 goes in there,
  // so the text is 179 and the cursor moves by one place, to 2.
  f.NumTradesEdit->setCursorPosition(1);
  clipboard->setText(QStringLiteral("\n7\n"));
  f.NumTradesEdit->paste();
  QCOMPARE(f.NumTradesEdit->text(), QStringLiteral("179"));
  QCOMPARE(f.NumTradesEdit->cursorPosition(), 2);

  // Each field keeps its own line of the settings file.
  TSettingsFile().SaveFromFields(f);
  QFile saved(QStringLiteral("Quorvan.cfg"));
  // Opened without QIODevice::Text, so the CRLF line ends reach the comparison as they are in the
  // file.
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // One byte for each character: the accented letter is written as E9, and the euro sign, which
  // has no such byte, as a question mark. The last line is the untouched run count.
  QCOMPARE(saved.readAll(), QByteArray("1234\r\n56\r\n45\r\n31\r\n2a\t\xe9?\r\n179\r\n10000\r\n"));
}

void MainFormWidgetTest::resultFieldsTakeNoTyping() {
  Activate();
  QLineEdit* result = form_->BalanceEdit;
  // Read-only stops the user and not the program, which writes its results this way.
  form_->SetText(TControl::BalanceEdit, "3140");
  result->setFocus(Qt::TabFocusReason);
  QCOMPARE(QApplication::focusWidget(), result);
  QCOMPARE(result->selectedText(), QStringLiteral("3140"));
  // The whole text is selected at this point, so a field that took typing would lose it at the
  // first character.
  QTest::keyClicks(result, QStringLiteral("12"));
  QTest::keyClick(result, Qt::Key_Backspace);
  QCOMPARE(result->text(), QStringLiteral("3140"));
}

void MainFormWidgetTest::radioButtonsRaiseTheirClickOnlyWhenBecomingChecked() {
  TMainForm& f = *form_;
  QTest::mouseClick(f.SimpleRadioButton, Qt::LeftButton);
  QVERIFY(f.SimpleRadioButton->isChecked());
  QVERIFY(!f.NoneRadioButton->isChecked());
  QVERIFY(f.MaxLotsEdit->isEnabled());
  QVERIFY(f.PerLotEdit->isEnabled());

  // A second click on the checked button runs no handler: a state changed
  // behind the handler's back stays as it is.
  f.MaxLotsEdit->setEnabled(false);
  // Had the handler run again, it would have enabled MaxLotsEdit as the first click did; that the
  // edit stays disabled shows that no click was raised.
  QTest::mouseClick(f.SimpleRadioButton, Qt::LeftButton);
  QVERIFY(!f.MaxLotsEdit->isEnabled());

  QTest::mouseClick(f.NoneRadioButton, Qt::LeftButton);
  QVERIFY(!f.PerLotEdit->isEnabled());
  QTest::mouseClick(f.AutoRadioButton, Qt::LeftButton);
  QVERIFY(f.PerLotEdit->isEnabled());
  QVERIFY(f.MaxLotsEdit->isEnabled());
  QVERIFY(!f.SwitchEdit->isEnabled());
  // The checked button can be reached with Tab and the others only by a click, which makes the
  // group a single tab stop.
  QCOMPARE(f.AutoRadioButton->focusPolicy(), Qt::StrongFocus);
  QCOMPARE(f.NoneRadioButton->focusPolicy(), Qt::ClickFocus);
}

void MainFormWidgetTest::progressBarAcceptsAMillion() {
  QProgressBar& bar = *form_->ProgressBar;
  form_->SetProgressPosition(70);
  // Raises the maximum while the bar still stands at an earlier position, as a new simulation does
  // after another.
  form_->SetProgressMax(1000000);
  QCOMPARE(bar.maximum(), 1000000);
  QCOMPARE(bar.minimum(), 0);
  // The bar is told of a position only when it fills another pixel, so what
  // it shows stays within one pixel's worth of runs of every position.
  const qint64 runsPerPixel = 1000000 / bar.width();
  // At the design width of 289 pixels one pixel stands for 3460 runs. The step of 997 is smaller,
  // so several positions fall within one pixel and the loop passes through updates the form may
  // hold back.
  for (int position = 0; position < 1000000; position += 997) {
    form_->SetProgressPosition(position);
    QVERIFY2(qAbs(position - bar.value()) <= runsPerPixel, qPrintable(QString::number(position)));
  }
  // Jumps instead of creeping, and goes back to 0 at the end, since the shown value must also
  // follow a position that falls.
  for (const int position : {0, 999999, 1000000, 0}) {
    form_->SetProgressPosition(position);
    QVERIFY(qAbs(position - bar.value()) <= runsPerPixel);
  }
  form_->SetProgressPosition(1000000);
  // The end is held to the exact value and not to within a pixel, so a finished bar is full.
  QCOMPARE(bar.value(), 1000000);
  form_->SetProgressMax(100);
  form_->SetProgressPosition(0);
  QCOMPARE(bar.value(), 0);
}

void MainFormWidgetTest::aPressRunsASimulationThroughTheRealPump() {
  TMainForm& f = *form_;
  f.NumRunsEdit->setText(QStringLiteral("50"));
  QTest::mouseClick(f.StartButton, Qt::LeftButton);
  // 50 runs are too few; the form raises the count to 100 and writes it back into the field.
  QCOMPARE(f.NumRunsEdit->text(), QStringLiteral("100"));
  QCOMPARE(f.ProgressBar->maximum(), 100);
  // The last position reported for 100 runs is 99, as positions count from 0.
  QCOMPARE(f.ProgressBar->value(), 99);
  QCOMPARE(f.StartButton->text(), QStringLiteral("Start simulation"));
  QVERIFY(!f.RiskOfRuinEdit->text().isEmpty());
  QVERIFY(f.RiskOfRuinEdit->text().endsWith(QLatin1Char('%')));
  // With the defaults of 50 percent wins, an average profit of 55 and an average loss of 25, the
  // profit per trade is 0.5 * 55 - 0.5 * 25 = 15.
  QCOMPARE(f.ProfitPerTradeEdit->text(), QStringLiteral("15"));
}

void MainFormWidgetTest::aSecondPressStopsTheSimulation() {
  TMainForm& f = *form_;
  // A million runs of 100000 trades would keep the test going far too long, so it comes to an end
  // only because the second press works.
  f.NumRunsEdit->setText(QStringLiteral("1000000"));
  f.NumTradesEdit->setText(QStringLiteral("100000"));
  f.MaxDrawdownEdit->setText(QStringLiteral("100"));
  // An emptied field does not keep the second press from stopping.
  QTimer::singleShot(0, &f, [&] {
    // A start would have to read this field and refuse it when empty; the press that stops must
    // get by without it.
    f.DepositEdit->clear();
    f.StartButton->click();
  });
  QTest::mouseClick(f.StartButton, Qt::LeftButton);
  QCOMPARE(f.StartButton->text(), QStringLiteral("Start simulation"));
  // Shows that the run was cut short: fewer than 1000 of the million runs had been done.
  QVERIFY(f.ProgressBar->value() < 1000);
  // Results are shown for the runs that were finished before the stop.
  QVERIFY(!f.BalanceEdit->text().isEmpty());
}

void MainFormWidgetTest::errorBoxShowsTheMessageAsPlainText() {
  TMainForm& f = *form_;
  // Markup in the message would be rendered if the box treated it as rich text, so the invalid
  // number is written as bold.
  f.SetText(TControl::DepositEdit, "<b>1</b>");
  QString title;
  QString text;
  // The starting values here differ from the expected ones, so the comparisons fail if the timer
  // never got to read the box.
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  Qt::WindowModality modality = Qt::NonModal;
  QTimer::singleShot(0, &f, [&] {
    // By now the box runs its own event loop inside the click below, and that loop is what
    // delivers this timer.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    // The box's properties are copied out before OK is pressed, because the test compares them
    // only after it has closed.
    title = box->windowTitle();
    text = box->text();
    format = box->textFormat();
    icon = box->icon();
    buttons = box->buttons().size();
    modality = box->windowModality();
    // Without this the box would stay open and the click that raised it would not return.
    box->button(QMessageBox::Ok)->click();
  });
  QTest::mouseClick(f.StartButton, Qt::LeftButton);
  QCOMPARE(title, QStringLiteral("Quorvan"));
  QCOMPARE(text, QStringLiteral("'<b>1</b>' is not a valid integer value."));
  QCOMPARE(format, Qt::PlainText);
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, qsizetype{1});
  QCOMPARE(modality, Qt::ApplicationModal);
  // The program carries on, idle again.
  QCOMPARE(f.StartButton->text(), QStringLiteral("Start simulation"));
  QVERIFY(!application_.QuitRequested());
}

void MainFormWidgetTest::localeChangeRereadsTheDecimalSeparator() {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Setting QLocale's default sends the form nothing, so the event a desktop would send is
  // delivered by hand.
  QEvent change(QEvent::LocaleChange);
  QApplication::sendEvent(form_.get(), &change);
  QCOMPARE(DecimalSeparator(), ',');
  form_->AvgProfitEdit->setText(QStringLiteral("52"));
  form_->NumRunsEdit->setText(QStringLiteral("100"));
  QTest::mouseClick(form_->StartButton, Qt::LeftButton);
  // 0.5 * 52 - 0.5 * 25 is 13.5, chosen so that the result has a decimal part and the comma shows.
  QCOMPARE(form_->ProfitPerTradeEdit->text(), QStringLiteral("13,5"));

  // The separator is kept outside the form and would carry over into later tests, so the C locale
  // and its point are put back.
  QLocale::setDefault(QLocale::c());
  QApplication::sendEvent(form_.get(), &change);
  QCOMPARE(DecimalSeparator(), '.');
}

void MainFormWidgetTest::closeDuringASimulationSavesAndLetsItFinish() {
  TMainForm& f = *form_;
  f.NumRunsEdit->setText(QStringLiteral("2000000"));
  f.MaxDrawdownEdit->setText(QStringLiteral("100"));
  QByteArray savedAtClose;
  bool stillShown = false;
  int positionAtClose = -1;
  QTimer::singleShot(0, &f, [&] {
    // Changed while the simulation runs: the 4000 in the saved file shows that the close saves the
    // fields as they are at that moment.
    f.DepositEdit->setText(QStringLiteral("4000"));
    f.close();
    positionAtClose = f.ProgressBar->value();
    // The close does not hide the window at once; it stays until the simulation has finished.
    stillShown = f.isVisible();
    QFile saved(QStringLiteral("Quorvan.cfg"));
    // Read here and not after the click, to show that the file was written by the close itself and
    // not at the end of the run.
    if (saved.open(QIODevice::ReadOnly)) savedAtClose = saved.readAll();
    // The simulation goes on after the close until it is stopped.
    QTimer::singleShot(50, f.StartButton, &QPushButton::click);
  });
  QTest::mouseClick(f.StartButton, Qt::LeftButton);
  QVERIFY(stillShown);
  // The run count had already been clamped when the window was closed.
  QCOMPARE(savedAtClose, QByteArray("4000\r\n55\r\n50\r\n100\r\n25\r\n350\r\n1000000\r\n"));
  QVERIFY(application_.QuitRequested());
  // The position moved on after the close, so the simulation was not cut off by it.
  QVERIFY(f.ProgressBar->value() > positionAtClose);
  QVERIFY(!f.ReturnEdit->text().isEmpty());
  QCOMPARE(f.StartButton->text(), QStringLiteral("Start simulation"));
}

void MainFormWidgetTest::theEndOfTheSessionSavesAndDismissesAnErrorBox() {
  TMainForm& f = *form_;
  // Not a number, so the press brings up the error box instead of a simulation.
  f.DepositEdit->setText(QStringLiteral("x"));
  bool boxWasOpen = false;
  bool dismissedByTheTest = false;
  QTimer::singleShot(0, &f, [&] {
    boxWasOpen = QApplication::activeModalWidget() != nullptr;
    // Played out inside the box's modal loop, in the order the test needs: the window is told of
    // the ending session first, and then the application ends it.
    application_.RunGuarded([&] {
      f.SessionEnding();
      application_.EndSession();
    });
  });
  // Should the box stay up, the test closes it itself and fails.
  QTimer::singleShot(2000, &f, [&] {
    // The form is this timer's context, so when the test is over sooner, deleting the form cancels
    // the timer and it cannot reach into a later test.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      dismissedByTheTest = true;
      modal->close();
    }
  });
  QTest::mouseClick(f.StartButton, Qt::LeftButton);
  QVERIFY(boxWasOpen);
  QVERIFY(!dismissedByTheTest);
  QVERIFY(application_.QuitRequested());
  QFile saved(QStringLiteral("Quorvan.cfg"));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // The text x is saved as it was typed although it is no number: saving does not check the
  // fields.
  QCOMPARE(saved.readAll(), QByteArray("x\r\n55\r\n50\r\n30\r\n25\r\n350\r\n10000\r\n"));
}

}  // namespace quorvan

// The application has to exist before the first widget, so it is made here and passed on by
// reference. QTest::qExec returns the number of failed tests, which makes the exit code zero only
// when none failed.
int main(int argc, char** argv) {
  quorvan::TApplication application(argc, argv);
  quorvan::MainFormWidgetTest test(application);
  return QTest::qExec(&test, argc, argv);
}

#include "MainFormWidgetTest.moc"
