#pragma once
// The decimal mark of a file's amounts: a point ("1,234.50") or a comma
// ("1.234,50"). One file is read under one mark.

namespace quorvan {

enum class TDecimalMark { dmPoint, dmComma };

}  // namespace quorvan
