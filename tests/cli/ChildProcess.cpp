/*
 * Starts a program with posix_spawn and gathers its two output streams through pipes until they
 * close or time runs out. The waiting calls and Finish share one poll loop, which appends to
 * outcome_, so text read by an earlier wait still counts for a later one. A descriptor of -1 marks
 * a stream that has ended, and a pid_ of -1 means there is no child left to reap.
 */
#include "tests/cli/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace quorvan::testing {
namespace {

// Copies this process's entries except those whose name is overridden, then appends the overrides:
// with "TZ=UTC" given, an inherited TZ entry is dropped, so the name does not appear twice.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string current = *entry;
    const std::string name = current.substr(0, current.find('='));
    bool replaced = false;
    for (const std::string& entryOverride : overrides) {
      if (entryOverride.substr(0, entryOverride.find('=')) == name) replaced = true;
    }
    if (!replaced) merged.push_back(current);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// The pointers lead into the strings themselves, so texts must stay alive and unchanged until the
// spawn. The closing null is how argv and envp mark their end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TChildProcess::TChildProcess(const std::string& program, const TProcessSetup& setup) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps these descriptors out of started programs; a stray write end held
  // elsewhere would delay end of file. The dup2 copies made for the child do not carry the flag.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (setup.StdoutFile) {
    // Opened without O_CREAT, so the file must exist. The capture pipe then has no writer in the
    // child and ends at once, leaving Out empty.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, setup.StdoutFile->c_str(), O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  struct sigaction ours {};
  if (setup.InterruptIgnored) {
    // An ignored signal stays ignored across exec.
    struct sigaction ignore {};
    // The child inherits this from the parent, so the whole test process ignores SIGINT until the
    // old action is put back after the spawn.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &ours);
  } else {
    // Resets SIGINT in the child even when the tests themselves run with it ignored.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }

  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), setup.Arguments.begin(), setup.Arguments.end());
  std::vector<std::string> envp = MergedEnvironment(setup.Environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envpPointers = Pointers(envp);
  const int spawned =
      ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argvPointers.data(), envpPointers.data());
  if (setup.InterruptIgnored) ::sigaction(SIGINT, &ours, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // With the parent's write ends closed, reading reaches end of file once the child side has
  // closed its own.
  out_ = outPipe[0];
  err_ = errPipe[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program);
  }
}

TChildProcess::~TChildProcess() {
  // Finish sets pid_ to -1, so only a child that was never finished is killed and reaped here.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

bool TChildProcess::Pump(std::chrono::steady_clock::time_point deadline,
                         const std::function<bool(const std::string&)>& done) {
  while (out_ >= 0 || err_ >= 0) {
    // Tested before polling, so output collected earlier can satisfy the wait at once.
    if (done(outcome_.Err)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // poll skips negative descriptors, so an ended stream can keep its place in the array.
    std::array<pollfd, 2> watched = {{{out_, POLLIN, 0}, {err_, POLLIN, 0}}};
    // After an interrupted poll, revents are still 0, so the loop below reads nothing and the wait
    // resumes with the time left.
    if (::poll(watched.data(), watched.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      std::array<char, 4096> chunk{};
      const ssize_t got = ::read(watched[i].fd, chunk.data(), chunk.size());
      int& descriptor = i == 0 ? out_ : err_;
      if (got <= 0) {
        ::close(descriptor);
        descriptor = -1;
      } else {
        (i == 0 ? outcome_.Out : outcome_.Err).append(chunk.data(), static_cast<std::size_t>(got));
      }
    }
  }
  // Both streams have ended; this last test covers text that came in the final round.
  return done(outcome_.Err);
}

bool TChildProcess::WaitForStderr(std::size_t bytes, std::chrono::milliseconds timeout) {
  return Pump(std::chrono::steady_clock::now() + timeout, [bytes](const std::string& err) { return err.size() >= bytes; });
}

// The ending is tested between reads, not after each byte, so a suffix followed by more output in
// the same chunk is missed.
bool TChildProcess::WaitForStderrEnding(std::string_view suffix, std::chrono::milliseconds timeout) {
  return Pump(std::chrono::steady_clock::now() + timeout,
              [suffix](const std::string& err) { return err.ends_with(suffix); });
}

bool TChildProcess::WaitForStderrHolding(std::string_view text, std::chrono::milliseconds timeout) {
  return Pump(std::chrono::steady_clock::now() + timeout,
              [text](const std::string& err) { return err.find(text) != std::string::npos; });
}

void TChildProcess::Signal(int signal) { ::kill(pid_, signal); }

TProcessOutcome TChildProcess::Finish(std::chrono::milliseconds timeout) {
  const auto never = [](const std::string&) { return false; };
  // The condition never holds, so Pump returns false either way; a descriptor still open tells a
  // timeout from streams that ended.
  if (!Pump(std::chrono::steady_clock::now() + timeout, never) && (out_ >= 0 || err_ >= 0)) {
    outcome_.TimedOut = true;
    ::kill(pid_, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFEXITED(status)) outcome_.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome_.TermSignal = WTERMSIG(status);
  return outcome_;
}

TProcessOutcome RunProcess(const std::string& program, const TProcessSetup& setup,
                           std::chrono::milliseconds timeout) {
  TChildProcess child(program, setup);
  return child.Finish(timeout);
}

}  // namespace quorvan::testing
