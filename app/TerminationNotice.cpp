/*
 * Carries a signal to the callback through a pipe held in file-level variables, because a signal
 * handler receives no object pointer. The constructor opens the pipe and connects the notifier
 * before it installs the handlers; the destructor undoes this in reverse.
 */
#include "app/TerminationNotice.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace quorvan {
namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the handler may touch nothing else.
int writeEnd = -1;
int readEnd = -1;

extern "C" void NoteTermination(int) {
  // The write may change errno while the interrupted code still needs it.
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already holds a pending notice.
  if (::write(writeEnd, &byte, 1) < 0) {
  }
  errno = savedErrno;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TTerminationNotice::TTerminationNotice(std::function<void()> onTermination)
    : onTermination_(std::move(onTermination)) {
  std::array<int, 2> ends{};
  // Non-blocking ends keep the handler from stalling on a full pipe and let the drain loop stop
  // once it is empty.
  if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
  readEnd = ends[0];
  writeEnd = ends[1];
  notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    std::array<char, 64> drained{};
    // Emptying the pipe first merges several waiting signals into one callback.
    while (::read(readEnd, drained.data(), drained.size()) > 0) {
    }
    onTermination_();
  });
  for (const int signal : kSignals) SetHandler(signal, NoteTermination);
}

TTerminationNotice::~TTerminationNotice() {
  // Default handling returns first, so NoteTermination cannot write to a closed descriptor.
  for (const int signal : kSignals) SetHandler(signal, SIG_DFL);
  notifier_.reset();
  ::close(readEnd);
  ::close(writeEnd);
  readEnd = -1;
  writeEnd = -1;
}

}  // namespace quorvan
