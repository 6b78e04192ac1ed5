#pragma once
// The rule for text that reaches an input field other than by typing (paste
// by keyboard, mouse or menu, a drop): the line-breaking characters are
// dropped, everything else stays. The edit passes every change of its text
// through here; as nothing is ever refused, every text is acceptable.

#include <QValidator>

namespace quorvan {

class TInsertedTextValidator final : public QValidator {
public:
  explicit TInsertedTextValidator(QObject* parent) : QValidator(parent) {}

  State validate(QString& input, int& position) const override;
};

}  // namespace quorvan
