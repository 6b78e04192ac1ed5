/*
 * Appends JSON tokens to one growing text. Values, keys and opening brackets first pass
 * BeforeValue, which settles the comma and a pending line break from the state earlier calls left;
 * closing brackets pass BeforeEnd. Calls must nest properly: each end needs an object or array
 * still open.
 */
#include "texts/JsonWriter.h"

#include "texts/JsonText.h"

namespace quorvan {

// A key has already settled the comma for its value, so here only the flag is cleared; a line
// break asked for between the two waits for the next item or end.
void TJsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItems_.empty()) {
    if (hasItems_.back()) text_ += ',';
    hasItems_.back() = true;
  }
  if (lineBreak_) {
    text_ += '\n';
    lineBreak_ = false;
  }
}

void TJsonWriter::BeforeEnd() {
  if (lineBreak_) {
    text_ += '\n';
    lineBreak_ = false;
  }
  hasItems_.pop_back();
}

TJsonWriter& TJsonWriter::Object() {
  BeforeValue();
  text_ += '{';
  // Pushed after BeforeValue, so that the comma is judged by the enclosing level and the new one
  // starts empty.
  hasItems_.push_back(false);
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  BeforeEnd();
  text_ += '}';
  return *this;
}

TJsonWriter& TJsonWriter::Array() {
  BeforeValue();
  text_ += '[';
  hasItems_.push_back(false);
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  BeforeEnd();
  text_ += ']';
  return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view key) {
  BeforeValue();
  text_ += JsonString(key);
  text_ += ':';
  afterKey_ = true;
  return *this;
}

TJsonWriter& TJsonWriter::Value(double value) {
  BeforeValue();
  text_ += JsonNumber(value);
  return *this;
}

TJsonWriter& TJsonWriter::Value(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

TJsonWriter& TJsonWriter::Value(std::string_view text) {
  BeforeValue();
  text_ += JsonString(text);
  return *this;
}

TJsonWriter& TJsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}

TJsonWriter& TJsonWriter::LineBreak() {
  lineBreak_ = true;
  return *this;
}

}  // namespace quorvan
