#include "cli/InterruptSignal.h"

#include <signal.h>

namespace quorvan {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;
bool gCaught = false;

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

void CatchFirstInterrupt() {
  struct sigaction previous {};
  sigaction(SIGINT, nullptr, &previous);
  // A program started with Ctrl-C ignored (in the background of a script)
  // keeps ignoring it.
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // SA_RESETHAND is the sign bit, spelled as an unsigned constant on Linux.
  action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESETHAND));
  sigemptyset(&action.sa_mask);
  gCaught = sigaction(SIGINT, &action, nullptr) == 0;
}

void RestoreDefaultInterrupt() {
  if (!gCaught) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  gCaught = false;
}

const volatile std::sig_atomic_t& InterruptFlag() { return gInterrupted; }

}  // namespace quorvan
