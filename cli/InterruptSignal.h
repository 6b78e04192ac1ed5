#pragma once
// Ctrl-C while quorvan-sim works: the first SIGINT only raises a flag, which
// stops the simulation between runs and the exact computation between its
// steps, while the results still get printed and the files written; the
// handler then gives the signal back its default action, so a second Ctrl-C
// ends the program at once. A SIGINT that was ignored when the program
// started stays ignored.

#include <csignal>

namespace quorvan {

// Ctrl-C means "stop" while one of these lives: from before anything shows on
// the terminal until the output is complete.
class TStopOnInterrupt {
public:
  TStopOnInterrupt();
  ~TStopOnInterrupt();
  TStopOnInterrupt(const TStopOnInterrupt&) = delete;
  TStopOnInterrupt& operator=(const TStopOnInterrupt&) = delete;

private:
  bool caught_ = false;
};

// Set once the first SIGINT has arrived.
[[nodiscard]] const volatile std::sig_atomic_t& InterruptFlag();

}  // namespace quorvan
