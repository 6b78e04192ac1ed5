#pragma once
// The figures of a call, each once: its value and its text for people, under
// the names of figures/FigureId.h. Every output reads them from here, so
// that a figure added to the list reaches each of them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "figures/FigureId.h"
#include "statistics/WilsonInterval.h"
#include "texts/JsonWriter.h"

namespace quorvan {

// Empty (null in the JSON, an empty CSV field), a number, a count, a yes or
// no, a text, or an interval of two shares.
using TFigureValue = std::variant<std::monostate, double, std::int64_t, bool, std::string, TPercentInterval>;

struct TFigure {
  TFigureValue Value;
  // For people: "2.50%", "0.24", "2.90% to 3.60%"; "-" when empty.
  std::string Text;
  // Where the sweep table writes it shorter ("2.9-3.6"); empty for Text.
  std::string TableText;

  [[nodiscard]] bool Empty() const { return std::holds_alternative<std::monostate>(Value); }
  // The value of a number, a count or a yes or no (std::bad_variant_access
  // for another).
  [[nodiscard]] double Number() const { return std::get<double>(Value); }
  [[nodiscard]] std::int64_t Count() const { return std::get<std::int64_t>(Value); }
  [[nodiscard]] bool Yes() const { return std::get<bool>(Value); }
  [[nodiscard]] const std::string& ShortText() const { return TableText.empty() ? Text : TableText; }
};

// The figures a call has: a section is there whole or not at all (no goal,
// no trade list, no details).
class TFigures {
public:
  void Set(TFigureId figure, TFigureValue value, std::string text, std::string tableText = {});

  [[nodiscard]] bool Has(TFigureId figure) const { return figures_[Index(figure)].has_value(); }
  [[nodiscard]] bool Has(TFigureSection section) const;
  // Raises std::bad_optional_access for a figure the call has not.
  [[nodiscard]] const TFigure& operator[](TFigureId figure) const { return figures_[Index(figure)].value(); }

private:
  static std::size_t Index(TFigureId figure) { return static_cast<std::size_t>(figure); }

  std::array<std::optional<TFigure>, kFigureCount> figures_;
};

// The figure's value as JSON: null when empty, an interval as [low,high].
void WriteFigureValue(TJsonWriter& json, const TFigureValue& value);
// The section's figures by their keys, in an object of the section's key
// where it has one; nothing when the call has not the section.
void WriteFigureSection(TJsonWriter& json, const TFigures& figures, TFigureSection section);
// The section's figures by their keys into the object being written, for a
// section whose object holds more than its figures.
void WriteFigureMembers(TJsonWriter& json, const TFigures& figures, TFigureSection section);

}  // namespace quorvan
