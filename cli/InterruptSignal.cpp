#include "cli/InterruptSignal.h"

#include <signal.h>

namespace quorvan {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

TStopOnInterrupt::TStopOnInterrupt() {
  struct sigaction previous {};
  sigaction(SIGINT, nullptr, &previous);
  // A program started with Ctrl-C ignored (in the background of a script)
  // keeps ignoring it.
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // A Ctrl-C while output goes to a pipe or a terminal must not fail the
  // write it lands in: the interrupted call carries on (SA_RESTART).
  // SA_RESETHAND is the sign bit, spelled as an unsigned constant on Linux.
  action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESETHAND) | static_cast<unsigned>(SA_RESTART));
  sigemptyset(&action.sa_mask);
  caught_ = sigaction(SIGINT, &action, nullptr) == 0;
}

TStopOnInterrupt::~TStopOnInterrupt() {
  if (!caught_) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

const volatile std::sig_atomic_t& InterruptFlag() { return gInterrupted; }

}  // namespace quorvan
