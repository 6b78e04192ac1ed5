#pragma once
// A JSON text written item by item: the writer puts the commas between the
// items of an object or an array and the colon after a key, so that a caller
// names only what it writes. Numbers are JsonNumber's (integral doubles
// without ".0", the shortest text that reads back as the same double),
// strings JsonString's; no blank is written but the line breaks asked for.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

class TJsonWriter {
public:
  TJsonWriter& Object();
  TJsonWriter& EndObject();
  TJsonWriter& Array();
  TJsonWriter& EndArray();
  // The key of the next value in the object being written.
  TJsonWriter& Key(std::string_view key);

  TJsonWriter& Value(double value);
  template <std::integral TInteger>
  requires(!std::same_as<TInteger, bool>) TJsonWriter& Value(TInteger value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
  }
  TJsonWriter& Value(bool value);
  TJsonWriter& Value(std::string_view text);
  TJsonWriter& Value(const char* text) { return Value(std::string_view(text)); }
  TJsonWriter& Value(const std::string& text) { return Value(std::string_view(text)); }
  TJsonWriter& Null();
  // null when empty.
  template <typename T>
  TJsonWriter& Value(const std::optional<T>& value) {
    return value ? Value(*value) : Null();
  }

  // A line break before the next item, or before the end of the object or
  // array when no item follows: after the comma that separates the items,
  // so that a long array reads one item per line.
  TJsonWriter& LineBreak();

  // The text written so far; every object and array ended.
  [[nodiscard]] const std::string& Text() const { return text_; }

private:
  void BeforeValue();
  void BeforeEnd();

  std::string text_;
  // Per open object or array, whether an item is in it yet.
  std::vector<bool> hasItems_;
  bool afterKey_ = false;
  bool lineBreak_ = false;
};

}  // namespace quorvan
