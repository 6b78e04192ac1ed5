#include "figures/Figure.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace quorvan {

const TFigure& TFigures::At(std::string_view key) const {
  const auto found = std::find_if(figures_.begin(), figures_.end(), [key](const TFigure& f) { return f.Key == key; });
  if (found == figures_.end()) throw std::out_of_range("no figure " + std::string(key));
  return *found;
}

void WriteFigureValue(TJsonWriter& json, const TFigureValue& value) {
  std::visit(
      [&json](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
          json.Null();
        } else {
          json.Value(v);
        }
      },
      value);
}

void WriteFigures(TJsonWriter& json, const TFigures& figures) {
  json.Object();
  for (const TFigure& figure : figures.All()) WriteFigureValue(json.Key(figure.Key), figure.Value);
  json.EndObject();
}

}  // namespace quorvan
