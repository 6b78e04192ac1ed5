#include "cli/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cli/SameFile.h"

namespace quorvan {
namespace {
// Large enough that a million lines take a few hundred writes.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
}  // namespace

void RequireWritable(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode) || ::access(file.c_str(), W_OK) != 0) throw ECannotWrite(file);
    return;
  }
  // Anything but a missing file (a file where a folder should be, a loop of
  // links, no search permission) fails the same way when opened.
  if (errno != ENOENT) throw ECannotWrite(file);
  std::filesystem::path folder = LinkedPath(file).parent_path();
  if (folder.empty()) folder = ".";
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      ::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw ECannotWrite(file);
  }
}

TOutputFile::TOutputFile(std::filesystem::path file) : file_(std::move(file)) {
  stream_ = std::fopen(file_.c_str(), "w");
  if (stream_ == nullptr) throw ECannotWrite(file_);
  // Our own buffer does the batching: a buffered stream takes its lock on
  // every fwrite, which more than doubles the time of a million short lines.
  std::setvbuf(stream_, nullptr, _IONBF, 0);
  buffer_.reserve(kBufferBytes);
}

TOutputFile::~TOutputFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

void TOutputFile::Write(std::string_view text) {
  if (buffer_.size() + text.size() > kBufferBytes) Drain();
  if (text.size() > kBufferBytes) {
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) throw ECannotWrite(file_);
    return;
  }
  buffer_ += text;
}

void TOutputFile::Drain() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size()) {
    throw ECannotWrite(file_);
  }
  buffer_.clear();
}

void TOutputFile::Close() {
  Drain();
  std::FILE* const stream = std::exchange(stream_, nullptr);
  const bool failed = std::ferror(stream) != 0;
  if (std::fclose(stream) != 0 || failed) throw ECannotWrite(file_);
}

}  // namespace quorvan
