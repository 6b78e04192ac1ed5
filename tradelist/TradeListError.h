#pragma once
// The error of a trade list that cannot be read.

#include "simulation/Exception.h"

namespace quorvan {

// The message names the file and, for a line that does not read, the line
// and its text.
class ETradeListError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace quorvan
