#pragma once
// A file quorvan-sim writes, such as the runs CSV: buffered, and checked to
// the end, so that a full disk or a failed close is reported, never taken
// for success.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "simulation/Exception.h"

namespace quorvan {

// A file that could not be created or written in full; quorvan-sim prints
// "quorvan-sim: cannot write '<file>'" and exits with status 1.
class ECannotWrite : public Exception {
public:
  explicit ECannotWrite(const std::filesystem::path& file) : Exception("cannot write '" + file.string() + "'") {}
};

// Raises ECannotWrite unless `file` can be written now: an existing file
// that is no folder and may be written, or a new one in a folder that
// exists and may take it. Nothing is created or emptied, so an existing file
// keeps its contents when the call then fails or is stopped.
void RequireWritable(const std::filesystem::path& file);

class TOutputFile {
public:
  // Creates the file, or empties it. Raises ECannotWrite.
  explicit TOutputFile(std::filesystem::path file);
  // Closes without a check when Close was not reached (an error on the way).
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Raises ECannotWrite once the buffer cannot be handed on.
  void Write(std::string_view text);
  // Everything written has reached the file and the file is closed; raises
  // ECannotWrite otherwise.
  void Close();

private:
  void Drain();

  std::filesystem::path file_;
  std::FILE* stream_ = nullptr;
  std::string buffer_;
};

}  // namespace quorvan
