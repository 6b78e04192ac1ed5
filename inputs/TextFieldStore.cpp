/*
 * Keeps texts and enabled states in sparse maps, where a missing entry reads as empty text or as
 * enabled. The constructor seeds them from the input table and the sizing rules; the setters then
 * overwrite or add entries, and the single checked_ value keeps the sizing buttons exclusive.
 */
#include "inputs/TextFieldStore.h"

#include "inputs/InputTable.h"
#include "inputs/SizingButton.h"
#include "simulation/SizingRule.h"

namespace quorvan {
namespace {

bool IsRadioButton(TControl control) {
  for (const TSizingMode mode : kSizingModes) {
    // Asks SizingButton for each mode, so the pairing of modes and buttons is not repeated here.
    if (SizingButton(mode) == control) return true;
  }
  return false;
}

}  // namespace

TTextFieldStore::TTextFieldStore()
    : texts_{
          {TControl::MainForm, "Quorvan"},
          {TControl::StartButton, "Start simulation"},
      },
      // The money-management edits start disabled; everything else enabled.
      enabled_{
          {TControl::PerLotEdit, false},
          {TControl::SwitchEdit, false},
          {TControl::MaxLotsEdit, false},
      } {
  // The result edits get no entry, so they read as empty until SetText creates one.
  for (const TInput& input : kInputs) texts_.emplace(input.Control, input.DefaultText);
  for (const TSizingMode mode : kSizingModes) texts_.emplace(SizingButton(mode), SizingRule(mode).Caption);
}

std::string TTextFieldStore::GetText(TControl control) const {
  const auto found = texts_.find(control);
  return found == texts_.end() ? std::string() : found->second;
}

void TTextFieldStore::SetText(TControl control, const std::string& text) { texts_[control] = text; }

bool TTextFieldStore::IsChecked(TControl radioButton) const { return radioButton == checked_; }

void TTextFieldStore::SetEnabled(TControl control, bool enabled) { enabled_[control] = enabled; }

void TTextFieldStore::SetProgressMax(std::int32_t maximum) { progressMax_ = maximum; }

void TTextFieldStore::SetProgressPosition(std::int32_t position) { progressPosition_ = position; }

void TTextFieldStore::Check(TControl radioButton) {
  // Without this test an edit could become checked_, leaving no sizing button checked.
  if (IsRadioButton(radioButton)) checked_ = radioButton;
}

bool TTextFieldStore::IsEnabled(TControl control) const {
  const auto found = enabled_.find(control);
  return found == enabled_.end() || found->second;
}

}  // namespace quorvan
