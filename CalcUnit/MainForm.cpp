/*
 * Builds the window's controls at scaled design positions and carries events to the logic and
 * control state back. The constructor reads the decimal symbol, builds the controls, connects the
 * signals and then starts the timer; the later steps need the controls to exist. A click, tick,
 * typed key, show or close arrives through Qt, runs inside guard_ and is forwarded to logic_. The
 * logic in turn reads and changes the controls through the TMainWindowView methods, which find the
 * widget for a TControl by way of Control and Edit. layoutScale_ must be settled in BuildControls
 * before the first Scaled call.
 */
#include "CalcUnit/MainForm.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <array>
#include <cmath>

#include "CalcUnit/InsertedTextValidator.h"
#include "CalcUnit/InsetCaptionStyle.h"
#include "CalcUnit/MainIcon.h"
#include "inputs/InputTable.h"
#include "inputs/SizingButton.h"
#include "simulation/NumberTexts.h"
#include "simulation/SeedClock.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

// The design: a 96 dpi screen on which the digit "0" of the 11-pixel window
// font is 13 pixels high.
constexpr double kDesignDpi = 96.0;
constexpr int kDesignFontPixels = 11;
constexpr int kDesignZeroHeight = 13;

// Lengths are in design pixels and go through Scaled, except kScreenLeft and kScreenTop, which are
// used as plain screen coordinates.
constexpr int kClientWidth = 337;
constexpr int kClientHeight = 385;
constexpr int kScreenLeft = 279;
constexpr int kScreenTop = 130;
constexpr int kGroupBoxLeft = 8;
constexpr int kGroupBoxWidth = 321;
constexpr int kEditWidth = 81;
constexpr int kEditHeight = 21;
constexpr int kRadioButtonWidth = 81;
constexpr int kRadioButtonHeight = 17;
// In milliseconds. Timer1Timer adds two to its caption counter per tick, so the pace of the title
// depends on this too: after a reset the long caption comes on the 200th tick, about 20 seconds
// later, and lasts 26 ticks.
constexpr int kTimerInterval = 100;
const QColor kResultBackground(223, 223, 223);

// Each byte becomes the character of the same code; the explicit length keeps a zero byte from
// cutting the text short.
QString FromWindowText(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The inverse of FromWindowText up to 0xFF; a character beyond that has no Latin-1 byte and does
// not survive the trip.
std::string ToWindowText(const QString& text) { return text.toLatin1().toStdString(); }

// One typed character in the window's 8-bit code page; a character outside
// it becomes "?", as a code-page conversion would make it.
char ToWindowCharacter(QChar character) {
  // The step through unsigned char keeps the bit pattern of 0x80 to 0xFF whether char is signed or
  // not.
  return character.unicode() < 0x100 ? static_cast<char>(static_cast<unsigned char>(character.unicode())) : '?';
}

// Created on the first call and kept until the program exits, since the window holds on to the
// reference.
const TSeedClock& WallClock() {
  static const TSystemSeedClock clock;
  return clock;
}

}  // namespace

// Runs at construction and again when the locale changes. Result texts already on screen are not
// rewritten; the new symbol shows with the next simulation.
void ReadDecimalSeparatorFromLocale() {
  const QString symbol = QLocale().decimalPoint();
  // A symbol outside Latin-1 cannot be one character of the window's code
  // page; the number texts then fall back to ".".
  const bool oneLatin1Character = symbol.size() == 1 && symbol.front().unicode() < 0x100;
  // The fallback is UTF-8, where a character from 0x100 up takes at least two bytes and so cannot
  // pass for a single Latin-1 one.
  SetDecimalSeparator(DecimalSeparatorFromSymbol(oneLatin1Character ? ToWindowText(symbol) : symbol.toStdString()));
}

TMainForm::TMainForm(TEventPump& pump, THandlerGuard& guard) : TMainForm(pump, guard, WallClock()) {}

// logic_ gets this window as its view while the component pointers are still unset, so the
// TMainFormLogic constructor may store the reference but not call through it. settings_ is
// declared before logic_ and therefore exists when it is handed over.
TMainForm::TMainForm(TEventPump& pump, THandlerGuard& guard, const TSeedClock& seedClock)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      guard_(guard),
      logic_(std::make_unique<TMainFormLogic>(*this, pump, settings_, seedClock)) {
  ReadDecimalSeparatorFromLocale();
  BuildControls();
  BindEvents();
  // Construction runs no handler; the timer's ticks wait for the event loop.
  Timer1->start();
}

// Members are destroyed before the QWidget base deletes its children, so logic_ goes while the
// controls still exist.
TMainForm::~TMainForm() = default;

// Each length is rounded on its own, so a scaled position plus a scaled width can differ by a
// pixel from the scaled sum. With a zero 16 pixels high the scale is 16/13, and 81 becomes 99.69,
// rounded to 100.
int TMainForm::Scaled(int designPixels) const {
  return static_cast<int>(std::lround(designPixels * layoutScale_));
}

// Called once, before BindEvents. The font comes first because the scale is measured from it and
// the labels take their size from it.
void TMainForm::BuildControls() {
  setWindowTitle(QStringLiteral("Quorvan"));
  setWindowIcon(MainIcon());

  // "MS Sans Serif" where it exists, otherwise the nearest sans-serif font:
  // first those of nearly the same widths, so that the labels fit beside
  // their fields. The height follows the screen's density.
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Normal);
  const double dpi = screen() != nullptr ? screen()->logicalDotsPerInchY() : kDesignDpi;
  // At 120 dpi this gives 11 * 120 / 96 = 13.75, rounded to 14 pixels.
  font.setPixelSize(static_cast<int>(std::lround(kDesignFontPixels * dpi / kDesignDpi)));
  setFont(font);
  const int zeroHeight = QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("0")).height();
  // Measured rather than derived from the dpi, so a substitute font of another height also changes
  // the layout. A height of 16 turns the client width of 337 into 415.
  if (zeroHeight != kDesignZeroHeight) layoutScale_ = static_cast<double>(zeroHeight) / kDesignZeroHeight;

  setFixedSize(Scaled(kClientWidth), Scaled(kClientHeight));
  move(kScreenLeft, kScreenTop);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerInterval);

  // The boxes are stacked 7 design pixels apart: this one ends at 8 + 105 = 113 and the next
  // starts at 120. Positions of the controls inside count from their box's corner, and a label
  // starts 3 pixels below the top of its edit.
  GroupBox1 = MakeGroupBox("Strategy", 8, 105);
  Label13 = MakeInputLabel(GroupBox1, TControl::DepositEdit, 16, 27);
  Label15 = MakeInputLabel(GroupBox1, TControl::AvgProfitEdit, 16, 51);
  Label16 = MakeInputLabel(GroupBox1, TControl::PercWinsEdit, 16, 75);
  Label17 = MakeInputLabel(GroupBox1, TControl::NumTradesEdit, 176, 75);
  Label18 = MakeInputLabel(GroupBox1, TControl::AvgLossEdit, 176, 51);
  Label19 = MakeInputLabel(GroupBox1, TControl::MaxDrawdownEdit, 176, 27);
  PercWinsEdit = MakeInputEdit(GroupBox1, TControl::PercWinsEdit, 72, 72);
  AvgProfitEdit = MakeInputEdit(GroupBox1, TControl::AvgProfitEdit, 72, 48);
  DepositEdit = MakeInputEdit(GroupBox1, TControl::DepositEdit, 72, 24);
  NumTradesEdit = MakeInputEdit(GroupBox1, TControl::NumTradesEdit, 224, 72);
  AvgLossEdit = MakeInputEdit(GroupBox1, TControl::AvgLossEdit, 224, 48);
  MaxDrawdownEdit = MakeInputEdit(GroupBox1, TControl::MaxDrawdownEdit, 224, 24);

  GroupBox2 = MakeGroupBox("Money management", 120, 81);
  GroupBox3 = MakeGroupBox("Simulation", 208, 81);
  GroupBox4 = MakeGroupBox("Results", 296, 81);
  // The style only draws the four frames; the form owns it.
  auto* captionStyle = new TInsetCaptionStyle;
  // QWidget::setStyle takes no ownership, so without a parent the one style shared by the four
  // boxes would never be freed.
  captionStyle->setParent(this);
  for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3, GroupBox4}) box->setStyle(captionStyle);

  ProgressBar = new QProgressBar(GroupBox3);
  ProgressBar->setGeometry(Scaled(16), Scaled(60), Scaled(289), Scaled(9));
  ProgressBar->setOrientation(Qt::Horizontal);
  // Holds until the first simulation, when SetProgressMax puts the number of runs in place of 100.
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFocusPolicy(Qt::NoFocus);
  StartButton = new QPushButton(QStringLiteral("Start simulation"), GroupBox3);
  StartButton->setGeometry(Scaled(16), Scaled(22), Scaled(137), Scaled(25));
  StartButton->setAutoDefault(false);
  NumRunsEdit = MakeInputEdit(GroupBox3, TControl::NumRunsEdit, 224, 24);
  Label1 = MakeInputLabel(GroupBox3, TControl::NumRunsEdit, 176, 27);

  Label2 = MakeLabel(GroupBox4, "Profit/trade", 16, 27);
  Label3 = MakeLabel(GroupBox4, "Risk of ruin", 16, 51);
  RiskOfRuinEdit = MakeResultEdit(GroupBox4, 72, 48);
  ProfitPerTradeEdit = MakeResultEdit(GroupBox4, 72, 24);
  Label4 = MakeLabel(GroupBox4, "Balance", 176, 27);
  Label5 = MakeLabel(GroupBox4, "Return", 176, 51);
  ReturnEdit = MakeResultEdit(GroupBox4, 224, 48);
  BalanceEdit = MakeResultEdit(GroupBox4, 224, 24);

  Label6 = MakeInputLabel(GroupBox2, TControl::PerLotEdit, 144, 51);
  PerLotEdit = MakeInputEdit(GroupBox2, TControl::PerLotEdit, 224, 48);
  NoneRadioButton = MakeRadioButton(GroupBox2, TSizingMode::smNone, 16, 22);
  SimpleRadioButton = MakeRadioButton(GroupBox2, TSizingMode::smSimple, 16, 38);
  AutoRadioButton = MakeRadioButton(GroupBox2, TSizingMode::smAutomatic, 16, 54);
  SwitchEdit = MakeInputEdit(GroupBox2, TControl::SwitchEdit, 224, 72);
  Label7 = MakeInputLabel(GroupBox2, TControl::SwitchEdit, 144, 75, false);
  Label8 = MakeInputLabel(GroupBox2, TControl::MaxLotsEdit, 144, 27);
  MaxLotsEdit = MakeInputEdit(GroupBox2, TControl::MaxLotsEdit, 224, 24);

  // No signal is connected yet, so this check runs no handler; the tab stops and the two lot
  // fields have to be set by hand to match it.
  NoneRadioButton->setChecked(true);
  UpdateRadioTabStops();
  PerLotEdit->setEnabled(false);
  MaxLotsEdit->setEnabled(false);
  // The switch threshold keeps its design text for the life of the window.
  SwitchEdit->setEnabled(false);
  // Hidden together with Label7, yet its text still counts: a sizing mode whose rule switches
  // needs it non-empty before StartButton is enabled.
  SwitchEdit->setVisible(false);

  // Group boxes in order, and inside each its controls by their tab order.
  const std::array<QWidget*, 18> tabOrder = {
      PercWinsEdit,    AvgProfitEdit,  DepositEdit,        NumTradesEdit, AvgLossEdit, MaxDrawdownEdit,
      PerLotEdit,      NoneRadioButton, SimpleRadioButton, AutoRadioButton, SwitchEdit,  MaxLotsEdit,
      StartButton,     NumRunsEdit,    RiskOfRuinEdit,     ProfitPerTradeEdit, ReturnEdit, BalanceEdit,
  };
  // Each call places the second widget directly after the first, so the pairs must be linked from
  // front to back to form one chain.
  for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  PercWinsEdit->setFocus();
}

QGroupBox* TMainForm::MakeGroupBox(const char* caption, int top, int height) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), this);
  box->setGeometry(Scaled(kGroupBoxLeft), Scaled(top), Scaled(kGroupBoxWidth), Scaled(height));
  return box;
}

// The text is copied by length, as a string_view need not end in a zero. adjustSize fits the label
// to its text in the window's font, which must be set by then. A label hidden here stays hidden
// when the window is shown.
QLabel* TMainForm::MakeLabel(QGroupBox* box, std::string_view text, int left, int top, bool visible) {
  auto* label = new QLabel(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())), box);
  label->setTextFormat(Qt::PlainText);
  label->move(Scaled(left), Scaled(top));
  label->adjustSize();
  label->setVisible(visible);
  return label;
}

QLabel* TMainForm::MakeInputLabel(QGroupBox* box, TControl input, int left, int top, bool visible) {
  return MakeLabel(box, InputOf(input).Label, left, top, visible);
}

QLineEdit* TMainForm::MakeInputEdit(QGroupBox* box, TControl input, int left, int top) {
  const std::string_view text = InputOf(input).DefaultText;
  auto* edit = new QLineEdit(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())), box);
  edit->setGeometry(Scaled(left), Scaled(top), Scaled(kEditWidth), Scaled(kEditHeight));
  // Typing goes through the key filter: no input method, no dropped text.
  // Pasted text keeps all but the characters that would break the field's
  // line in the settings file.
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  edit->setAcceptDrops(false);
  edit->setValidator(new TInsertedTextValidator(edit));
  // Lets eventFilter see a key press before the edit does; without it typed characters would skip
  // the logic's filter.
  edit->installEventFilter(this);
  return edit;
}

// Needs no key filter or validator, since its text comes from SetText. The event filter is
// installed all the same, for the selection on first activation.
QLineEdit* TMainForm::MakeResultEdit(QGroupBox* box, int left, int top) {
  auto* edit = new QLineEdit(box);
  edit->setGeometry(Scaled(left), Scaled(top), Scaled(kEditWidth), Scaled(kEditHeight));
  edit->setReadOnly(true);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, kResultBackground);
  edit->setPalette(palette);
  edit->installEventFilter(this);
  return edit;
}

// The mode chooses just the caption. Which button stands for a mode is settled by SizingButton, so
// the member that receives the result must agree with it.
QRadioButton* TMainForm::MakeRadioButton(QGroupBox* box, TSizingMode mode, int left, int top) {
  const std::string_view caption = SizingRule(mode).Caption;
  auto* button = new QRadioButton(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())), box);
  button->setGeometry(Scaled(left), Scaled(top), Scaled(kRadioButtonWidth), Scaled(kRadioButtonHeight));
  return button;
}

void TMainForm::BindEvents() {
  // This can be entered again from within itself: a running simulation pumps waiting events
  // between runs, and a second click then reaches Button1Click, which sets StopRequested and
  // returns to the run in progress. Timer ticks arrive the same way.
  QObject::connect(StartButton, &QPushButton::clicked, this,
                   [this] { guard_.RunGuarded([this] { Button1Click(); }); });
  QObject::connect(Timer1, &QTimer::timeout, this, [this] { guard_.RunGuarded([this] { Timer1Timer(); }); });
  for (QRadioButton* button : {NoneRadioButton, SimpleRadioButton, AutoRadioButton}) {
    // Raised only for the button that has become checked, after the others
    // were unchecked.
    QObject::connect(button, &QRadioButton::toggled, this, [this](bool checked) {
      // Changing the mode also raises the signal for the button that was left; passing that on
      // would run the handler twice for one change.
      if (!checked) return;
      UpdateRadioTabStops();
      guard_.RunGuarded([this] { NoneRadioButtonClick(); });
    });
  }
}

// Has to follow each change of the checked button, because the focus policy is stored in the
// widget and does not follow its state.
void TMainForm::UpdateRadioTabStops() {
  // The checked button is the group's only tab stop; a click still focuses
  // the others.
  for (QRadioButton* button : {NoneRadioButton, SimpleRadioButton, AutoRadioButton}) {
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// The guard is applied where the events arrive, not here, so a direct call to one of these lets an
// exception through to its caller.
void TMainForm::Button1Click() { logic_->Button1Click(); }
void TMainForm::FormShow() { logic_->FormShow(); }
void TMainForm::FormClose() { logic_->FormClose(); }
// Serves all ten input edits, not just NumRunsEdit, one call per typed character.
void TMainForm::NumRunsEditKeyPress(char& key) { logic_->NumRunsEditKeyPress(key); }
void TMainForm::Timer1Timer() { logic_->Timer1Timer(); }
void TMainForm::NoneRadioButtonClick() { logic_->NoneRadioButtonClick(); }
void TMainForm::SessionEnding() { logic_->SessionEnding(); }

void TMainForm::showEvent(QShowEvent* event) {
  // Before the window first becomes visible; restoring it from the task bar
  // is a spontaneous show and runs nothing.
  if (!event->spontaneous() && !shown_) {
    // Set before the handler runs, so a FormShow that fails is not tried again. A later show must
    // not run it either: loading the settings again would overwrite what the user has typed.
    shown_ = true;
    guard_.RunGuarded([this] { FormShow(); });
  }
  QWidget::showEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The window stays on the screen until the program ends; FormClose queues
  // the quit.
  event->ignore();
  // FormClose requests the quit even when saving the inputs throws; the guard then reports that
  // error.
  guard_.RunGuarded([this] { FormClose(); });
}

void TMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalSeparatorFromLocale();
  QWidget::changeEvent(event);
}

// Sees the events of the ten input and four result edits before they do. True ends an event here
// and false hands it on to the edit. Read-only edits skip the key filter, so their own keys keep
// working.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit == nullptr) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && !edit->isReadOnly()) {
    return FilterTypedKey(*edit, *static_cast<QKeyEvent*>(event));
  }
  // One flag serves all the edits, so coming back to the window later leaves the cursor and
  // selection as they were.
  if (event->type() == QEvent::FocusIn && !activatedOnce_ &&
      static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
    // The first activation selects the whole text, as Tab does.
    activatedOnce_ = true;
    edit->selectAll();
  }
  return QWidget::eventFilter(watched, event);
}

// Puts each character through the logic and compares the outcome with what was typed. If nothing
// changed, the edit handles the key itself, which is how Backspace still deletes. Otherwise the
// key is swallowed and whatever is left is inserted here: "7" passes untouched, "a" leaves
// nothing, and a single event carrying "1a" inserts "1".
bool TMainForm::FilterTypedKey(QLineEdit& edit, const QKeyEvent& key) {
  const QString typed = key.text();
  // Keys without a character (arrows, Home, End, Delete) and the keyboard
  // navigation between controls are no typing.
  if (typed.isEmpty() || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab ||
      key.key() == Qt::Key_Delete) {
    // Tab and Delete are named in the test because they can carry a control character as text,
    // which the logic would blank.
    return false;
  }
  QString passed;
  for (const QChar character : typed) {
    char windowCharacter = ToWindowCharacter(character);
    const char before = windowCharacter;
    guard_.RunGuarded([this, &windowCharacter] { NumRunsEditKeyPress(windowCharacter); });
    // A zero is the handler's sign that the character is refused.
    if (windowCharacter == '\0') continue;
    // An unchanged character goes on as it was typed, not as its code-page form, so the "?" that
    // stands in for a foreign character does not replace it.
    passed += windowCharacter == before ? character : QChar::fromLatin1(windowCharacter);
  }
  if (passed == typed) return false;
  // Inserts at the cursor and replaces a selection, as typing would.
  if (!passed.isEmpty()) edit.insert(passed);
  return true;
}

// The switch names the controls one by one without a default, so a compiler that checks switches
// can point out a new TControl. The return after it covers values outside the enumeration.
QWidget* TMainForm::Control(TControl control) const {
  switch (control) {
    // The window is its own view, and a const method has only a const this to offer, while
    // SetEnabled needs a widget it can change.
    case TControl::MainForm: return const_cast<TMainForm*>(this);
    case TControl::NoneRadioButton: return NoneRadioButton;
    case TControl::SimpleRadioButton: return SimpleRadioButton;
    case TControl::AutoRadioButton: return AutoRadioButton;
    case TControl::StartButton: return StartButton;
    case TControl::ProgressBar: return ProgressBar;
    case TControl::DepositEdit:
    case TControl::AvgProfitEdit:
    case TControl::PercWinsEdit:
    case TControl::MaxDrawdownEdit:
    case TControl::AvgLossEdit:
    case TControl::NumTradesEdit:
    case TControl::PerLotEdit:
    case TControl::SwitchEdit:
    case TControl::MaxLotsEdit:
    case TControl::NumRunsEdit:
    case TControl::RiskOfRuinEdit:
    case TControl::BalanceEdit:
    case TControl::ReturnEdit:
    case TControl::ProfitPerTradeEdit: return Edit(control);
  }
  return nullptr;
}

// Null for a control that is not an edit; GetText and SetText rely on that to tell the two kinds
// apart.
QLineEdit* TMainForm::Edit(TControl control) const {
  switch (control) {
    case TControl::DepositEdit: return DepositEdit;
    case TControl::AvgProfitEdit: return AvgProfitEdit;
    case TControl::PercWinsEdit: return PercWinsEdit;
    case TControl::MaxDrawdownEdit: return MaxDrawdownEdit;
    case TControl::AvgLossEdit: return AvgLossEdit;
    case TControl::NumTradesEdit: return NumTradesEdit;
    case TControl::PerLotEdit: return PerLotEdit;
    case TControl::SwitchEdit: return SwitchEdit;
    case TControl::MaxLotsEdit: return MaxLotsEdit;
    case TControl::NumRunsEdit: return NumRunsEdit;
    case TControl::RiskOfRuinEdit: return RiskOfRuinEdit;
    case TControl::BalanceEdit: return BalanceEdit;
    case TControl::ReturnEdit: return ReturnEdit;
    case TControl::ProfitPerTradeEdit: return ProfitPerTradeEdit;
    case TControl::MainForm:
    case TControl::NoneRadioButton:
    case TControl::SimpleRadioButton:
    case TControl::AutoRadioButton:
    case TControl::StartButton:
    case TControl::ProgressBar: return nullptr;
  }
  return nullptr;
}

std::string TMainForm::GetText(TControl control) const {
  if (control == TControl::MainForm) return ToWindowText(windowTitle());
  // This text doubles as the running flag: SimulationRunning compares it with kStopCaption, so it
  // must come back exactly as SetText stored it.
  if (control == TControl::StartButton) return ToWindowText(StartButton->text());
  if (const QLineEdit* edit = Edit(control)) return ToWindowText(edit->text());
  return {};
}

// An equal text is not set again. Timer1Timer repeats the long caption on each tick while it is
// due, and setting an edit's text would move its cursor and drop its selection. Controls without a
// text are ignored.
void TMainForm::SetText(TControl control, const std::string& text) {
  const QString shown = FromWindowText(text);
  if (control == TControl::MainForm) {
    if (windowTitle() != shown) setWindowTitle(shown);
  } else if (control == TControl::StartButton) {
    if (StartButton->text() != shown) StartButton->setText(shown);
  } else if (QLineEdit* edit = Edit(control)) {
    if (edit->text() != shown) edit->setText(shown);
  }
}

bool TMainForm::IsChecked(TControl radioButton) const {
  switch (radioButton) {
    case TControl::NoneRadioButton: return NoneRadioButton->isChecked();
    case TControl::SimpleRadioButton: return SimpleRadioButton->isChecked();
    case TControl::AutoRadioButton: return AutoRadioButton->isChecked();
    case TControl::MainForm:
    case TControl::StartButton:
    case TControl::ProgressBar:
    case TControl::DepositEdit:
    case TControl::AvgProfitEdit:
    case TControl::PercWinsEdit:
    case TControl::MaxDrawdownEdit:
    case TControl::AvgLossEdit:
    case TControl::NumTradesEdit:
    case TControl::PerLotEdit:
    case TControl::SwitchEdit:
    case TControl::MaxLotsEdit:
    case TControl::NumRunsEdit:
    case TControl::RiskOfRuinEdit:
    case TControl::BalanceEdit:
    case TControl::ReturnEdit:
    case TControl::ProfitPerTradeEdit: return false;
  }
  return false;
}

void TMainForm::SetEnabled(TControl control, bool enabled) {
  if (QWidget* widget = Control(control)) widget->setEnabled(enabled);
}

std::int64_t TMainForm::ProgressFill(std::int32_t position) const {
  const std::int64_t maximum = ProgressBar->maximum();
  if (maximum <= 0 || position < 0) return -1;
  // Widened to 64 bits before multiplying: position 10,000,000 times a width of 289 would overflow
  // 32. The division rounds down, so with that width and a maximum of 1000 the positions 11 to 13
  // all fill 3 pixels.
  return std::int64_t{position} * ProgressBar->width() / maximum;
}

void TMainForm::SetProgressMax(std::int32_t maximum) {
  // A value still within the new range is kept. After a complete simulation with the same number
  // of runs the bar stays full, drawnFill_ becomes its whole width, and the next position with a
  // different fill moves it back.
  ProgressBar->setMaximum(maximum);
  // A bar whose position lies beyond the new maximum has been reset.
  drawnFill_ = ProgressFill(ProgressBar->value());
}

void TMainForm::SetProgressPosition(std::int32_t position) {
  // Telling the bar costs about a microsecond even when nothing changes on
  // screen, so it hears only of positions that fill another pixel of its
  // width; the fill it shows never trails the position by a whole pixel.
  const std::int64_t fill = ProgressFill(position);
  // A fill of -1 is no amount to compare, so such a position is passed on each time. The last run
  // is not lost either: below the maximum the fill is less than the full width, so reaching the
  // maximum changes it.
  if (fill == drawnFill_ && fill >= 0) return;
  ProgressBar->setValue(position);
  drawnFill_ = fill;
}

}  // namespace quorvan
