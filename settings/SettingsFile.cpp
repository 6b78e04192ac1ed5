#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "settings/AtomicFileReplace.h"
#include "inputs/LineBreakingCharacters.h"

namespace quorvan {
namespace {

constexpr int kCtrlZ = 0x1A;
// The reader's buffer holds 80 bytes, so one read yields at most 79
// characters, a line feed included.
constexpr std::size_t kMaxReadLength = 79;

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

// Only a regular file holds settings. The open does not block, so a FIFO with
// nothing writing to it, or a device, cannot hold up the start of the window;
// what was opened is checked before anything is read.
TFile OpenRegularFile(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  std::FILE* file = ::fdopen(descriptor, "rb");
  if (file == nullptr) ::close(descriptor);
  return TFile(file);
}

// The file's content as the loader sees it: carriage returns dropped, nothing
// read from the first Ctrl-Z on.
class TContentReader {
public:
  explicit TContentReader(std::FILE* file) : file_(file) {}

  // The next read of at most 79 characters through the first line feed;
  // nothing once the content has ended.
  std::optional<std::string> ReadLine() {
    std::string line;
    while (line.size() < kMaxReadLength) {
      const int byte = NextByte();
      if (byte == EOF) break;
      if (byte == '\r') continue;
      line.push_back(static_cast<char>(byte));
      if (byte == '\n') break;
    }
    if (line.empty() && ended_) return std::nullopt;
    return line;
  }

private:
  int NextByte() {
    if (ended_) return EOF;
    const int byte = std::getc(file_);
    if (byte == EOF || byte == kCtrlZ) {
      ended_ = true;
      return EOF;
    }
    return byte;
  }

  std::FILE* file_;
  bool ended_ = false;
};

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first run of non-white-space bytes before any NUL; empty when there is
// none.
std::string FirstToken(const std::string& line) {
  const std::string usable = line.substr(0, line.find('\0'));
  std::size_t begin = 0;
  while (begin < usable.size() && IsWhiteSpace(usable[begin])) ++begin;
  std::size_t end = begin;
  while (end < usable.size() && !IsWhiteSpace(usable[end])) ++end;
  return usable.substr(begin, end - begin);
}

}  // namespace

TSettingsFile::TSettingsFile(std::filesystem::path file) : file_(std::move(file)) {}

bool TSettingsFile::LoadIntoFields(TMainWindowView& view) const {
  const TFile file = OpenRegularFile(file_);
  if (!file) return false;
  TContentReader reader(file.get());
  std::optional<std::string> currentToken;
  for (const TControl field : kFields) {
    if (const std::optional<std::string> line = reader.ReadLine()) {
      std::string token = FirstToken(*line);
      if (!token.empty()) currentToken = std::move(token);
    }
    if (currentToken) view.SetText(field, *currentToken);
  }
  return true;
}

void TSettingsFile::SaveFromFields(const TMainWindowView& view) const {
  std::string content;
  for (const TControl field : kFields) {
    // The window keeps these characters out of its fields; a text that holds
    // one all the same must not shift or cut off the fields after it.
    content += WithoutLineBreakingCharacters(view.GetText(field));
    content += "\r\n";
  }
  // Failures stay silent: the previous file, if any, is left as it was.
  static_cast<void>(ReplaceFileContent(file_, content));
}

}  // namespace quorvan
