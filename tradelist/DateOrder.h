#pragma once
// Which number of a slashed date such as 03/04/2024 is the day:
// --day-first or --month-first, where the file's dates leave it open.

namespace quorvan {

enum class TDateOrder { doDayFirst, doMonthFirst };

}  // namespace quorvan
