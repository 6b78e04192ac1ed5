#pragma once
// The decimal mark of the user's locale, for the profit per trade and the
// balances of --details.

namespace quorvan {

// The locale's decimal point when it is exactly one character, "." otherwise
// (also when the locale named by the environment is not installed). The
// process's numeric locale is "C" again afterwards: every other text is
// formatted independently of the locale anyway.
[[nodiscard]] char UserDecimalSeparator();

}  // namespace quorvan
