#include "cli/InterruptSignal.h"

#include <signal.h>

namespace quorvan {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

void SetInterruptAction(void (*handler)(int), bool resetAfterFirst) {
  struct sigaction action {};
  action.sa_handler = handler;
  // SA_RESETHAND is the sign bit, spelled as an unsigned constant on Linux.
  if (resetAfterFirst) action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESETHAND));
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void CatchFirstInterrupt() { SetInterruptAction(OnInterrupt, true); }

void RestoreDefaultInterrupt() { SetInterruptAction(SIG_DFL, false); }

const volatile std::sig_atomic_t& InterruptFlag() { return gInterrupted; }

}  // namespace quorvan
