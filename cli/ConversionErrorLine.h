#pragma once
// The line quorvan-sim writes for a field text that does not convert: the
// error box's text after the option that carried the text, since on a
// command line of several inputs the text alone does not say which one it
// was.

#include <string>
#include <string_view>

#include "inputs/MainWindowView.h"

namespace quorvan {

// "quorvan-sim: --perc-wins: '45.5' is not a valid integer value.\n": the
// first field of `fields`, in conversion order, whose text does not
// convert, the one ConvertInputFields reports with `message`. Without such
// a field, the error box's line alone.
[[nodiscard]] std::string ConversionErrorLine(const TMainWindowView& fields, std::string_view message);

}  // namespace quorvan
