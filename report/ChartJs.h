#pragma once
// Chart.js, as Debian's libjs-chart.js installs it, embedded when Quorvan is
// built, so that a report needs no file beside it and no network.

#include <string>

namespace quorvan {

// The minified library, its licence comment first.
[[nodiscard]] const std::string& ChartJsText();

}  // namespace quorvan
