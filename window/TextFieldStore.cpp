/*
 * Keeps the window's state in memory: a text and an enabled flag per control, one checked radio
 * button and the progress values. The constructor seeds both maps, and the setters add or
 * overwrite entries. A control with no entry reads as an empty text and as enabled.
 */
#include "window/TextFieldStore.h"

namespace quorvan {
namespace {

bool IsRadioButton(TControl control) {
  return control == TControl::NoneRadioButton || control == TControl::SimpleRadioButton ||
         control == TControl::AutoRadioButton;
}

}  // namespace

TTextFieldStore::TTextFieldStore()
    : texts_{
          {TControl::MainForm, "Quorvan"},
          {TControl::DepositEdit, "3000"},
          {TControl::AvgProfitEdit, "55"},
          {TControl::PercWinsEdit, "50"},
          {TControl::MaxDrawdownEdit, "30"},
          {TControl::AvgLossEdit, "25"},
          {TControl::NumTradesEdit, "350"},
          {TControl::PerLotEdit, "1000"},
          {TControl::SwitchEdit, "10000"},
          {TControl::MaxLotsEdit, "100"},
          {TControl::NoneRadioButton, "None"},
          {TControl::SimpleRadioButton, "Simple"},
          {TControl::AutoRadioButton, "Automatic"},
          {TControl::StartButton, "Start simulation"},
          {TControl::NumRunsEdit, "10000"},
      },
      // The money-management edits start disabled; everything else enabled.
      enabled_{
          {TControl::PerLotEdit, false},
          {TControl::SwitchEdit, false},
          {TControl::MaxLotsEdit, false},
      } {}

std::string TTextFieldStore::GetText(TControl control) const {
  // find leaves the map unchanged when the control is missing; operator[] would insert an entry,
  // which a const method cannot do.
  const auto found = texts_.find(control);
  return found == texts_.end() ? std::string() : found->second;
}

void TTextFieldStore::SetText(TControl control, const std::string& text) { texts_[control] = text; }

// One value holds the choice, so checking a button unchecks the previous one.
bool TTextFieldStore::IsChecked(TControl radioButton) const { return radioButton == checked_; }

void TTextFieldStore::SetEnabled(TControl control, bool enabled) { enabled_[control] = enabled; }

void TTextFieldStore::SetProgressMax(std::int32_t maximum) { progressMax_ = maximum; }

void TTextFieldStore::SetProgressPosition(std::int32_t position) { progressPosition_ = position; }

void TTextFieldStore::Check(TControl radioButton) {
  // Other controls are ignored and the earlier choice stays; otherwise passing StartButton would
  // leave all three radio buttons unchecked.
  if (IsRadioButton(radioButton)) checked_ = radioButton;
}

bool TTextFieldStore::IsEnabled(TControl control) const {
  const auto found = enabled_.find(control);
  // DepositEdit has no entry at first and gives true; PerLotEdit is seeded with false.
  return found == enabled_.end() || found->second;
}

}  // namespace quorvan
