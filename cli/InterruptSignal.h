#pragma once
// Ctrl-C during a simulation: the first SIGINT only raises a flag, which the
// host hands to the engine as a stop request between runs; the handler then
// gives the signal back its default action, so a second Ctrl-C ends the
// program at once. A SIGINT that was ignored when the program started stays
// ignored.

#include <csignal>

namespace quorvan {

void CatchFirstInterrupt();
void RestoreDefaultInterrupt();
// Set once the first SIGINT has arrived.
[[nodiscard]] const volatile std::sig_atomic_t& InterruptFlag();

}  // namespace quorvan
