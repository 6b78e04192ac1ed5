/*
 * Rebuilds an edit's text without its line-breaking characters and moves the cursor back by the
 * number dropped in front of it.
 */
#include "CalcUnit/InsertedTextValidator.h"

#include "inputs/LineBreakingCharacters.h"

namespace quorvan {

QValidator::State TInsertedTextValidator::validate(QString& input, int& position) const {
  QString kept;
  kept.reserve(input.size());
  int droppedBeforeCursor = 0;
  for (qsizetype i = 0; i < input.size(); ++i) {
    const char16_t code = input[i].unicode();
    // The line-breaking characters all lie in the window's 8-bit code page.
    if (code < 0x100 && IsLineBreakingCharacter(static_cast<char>(static_cast<unsigned char>(code)))) {
      if (i < position) ++droppedBeforeCursor;
      continue;
    }
    kept += input[i];
  }
  input = kept;
  // With the cursor at 5 and two characters dropped before it, it lands at 3.
  position -= droppedBeforeCursor;
  return Acceptable;
}

}  // namespace quorvan
