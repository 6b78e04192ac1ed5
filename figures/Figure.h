#pragma once
// One figure of a call, once for every output: the key it has in the JSON,
// the column it has in the CSV and the sweep table where it has one, its
// value and its text for people. An output that lists figures loops over a
// table of these, so that a figure added to the table reaches each of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "texts/JsonWriter.h"

namespace quorvan {

// Empty (null in the JSON, an empty CSV field, "-" in a table), a number, a
// count, a yes or no, or a text.
using TFigureValue = std::variant<std::monostate, double, std::int64_t, bool, std::string>;

struct TFigure {
  // As in the JSON.
  std::string_view Key;
  // The CSV column; empty when the CSV has none.
  std::string_view CsvColumn;
  // The sweep table's two header lines; empty when the table has no column.
  std::string_view TableUpper;
  std::string_view TableLower;
  TFigureValue Value;
  // For people: "2.50%", "0.24"; "-" when empty.
  std::string Text;
};

class TFigures {
public:
  explicit TFigures(std::vector<TFigure> figures) : figures_(std::move(figures)) {}

  [[nodiscard]] const std::vector<TFigure>& All() const { return figures_; }
  // The figure of that key (std::out_of_range for a key the table has not).
  [[nodiscard]] const TFigure& At(std::string_view key) const;

private:
  std::vector<TFigure> figures_;
};

// The figure's value as JSON: null when empty.
void WriteFigureValue(TJsonWriter& json, const TFigureValue& value);
// One object of every figure by its key, in the table's order.
void WriteFigures(TJsonWriter& json, const TFigures& figures);

}  // namespace quorvan
