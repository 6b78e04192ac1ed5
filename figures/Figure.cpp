/*
 * Keeps a call's figures in slots indexed by id and writes them to JSON a section at a time.
 * WriteFigureSection skips an absent section, opens an object only for one with a key, and leaves
 * the rest to WriteFigureMembers, which scans the ids in order and writes each figure's text or
 * value.
 */
#include "figures/Figure.h"

#include <type_traits>

namespace quorvan {

void TFigures::Set(TFigureId figure, TFigureValue value, std::string text, std::string tableText) {
  figures_[Index(figure)] = TFigure{std::move(value), std::move(text), std::move(tableText)};
}

bool TFigures::Has(TFigureSection section) const {
  for (std::size_t i = 0; i < kFigureCount; ++i) {
    // One set figure is enough for the section to count as present.
    if (NameOf(FigureAt(i)).Section == section && figures_[i]) return true;
  }
  return false;
}

void WriteFigureValue(TJsonWriter& json, const TFigureValue& value) {
  std::visit(
      [&json](const auto& v) {
        using TValue = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<TValue, std::monostate>) {
          json.Null();
        } else if constexpr (std::is_same_v<TValue, TPercentInterval>) {
          json.Array().Value(v.Low).Value(v.High).EndArray();
        } else {
          json.Value(v);
        }
      },
      value);
}

void WriteFigureSection(TJsonWriter& json, const TFigures& figures, TFigureSection section) {
  if (!figures.Has(section)) return;
  const std::string_view key = SectionKey(section);
  if (!key.empty()) json.Key(key).Object();
  WriteFigureMembers(json, figures, section);
  if (!key.empty()) json.EndObject();
}

void WriteFigureMembers(TJsonWriter& json, const TFigures& figures, TFigureSection section) {
  for (std::size_t i = 0; i < kFigureCount; ++i) {
    const TFigureName name = NameOf(FigureAt(i));
    if (name.Section != section) continue;
    // Throws std::bad_optional_access when the section is only partly set, so each of its figures
    // must be Set, an empty one with std::monostate.
    const TFigure& figure = figures[FigureAt(i)];
    json.Key(name.Key);
    if (name.JsonText) {
      json.Value(figure.Text);
    } else {
      WriteFigureValue(json, figure.Value);
    }
  }
}

}  // namespace quorvan
