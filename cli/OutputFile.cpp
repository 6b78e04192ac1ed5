#include "cli/OutputFile.h"

#include <utility>

namespace quorvan {
namespace {
// Large enough that a million lines take a few hundred writes.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
}  // namespace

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
