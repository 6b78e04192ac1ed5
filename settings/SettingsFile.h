#pragma once
// Quorvan.cfg: the seven strategy inputs carried from one start of the
// program to the next, one field text per line. The store reaches the fields
// only through the view's text operations and knows nothing of numbers.
//
// Loading is lenient: carriage returns are dropped, Ctrl-Z ends the content,
// a line is read in pieces of at most 79 characters, only the first token of
// a line counts, and a line without a token repeats the token before it.
// Saving writes each text, less any line-breaking character, followed by
// CR LF, and replaces the file as a whole, so an interrupted or failed save
// leaves the previous file as it was; only in a folder that refuses new files
// is a writable file rewritten in place.
// Neither operation tells the user anything; the load only says whether the
// file could be opened.

#include <filesystem>
#include <string_view>

#include "inputs/InputTable.h"
#include "inputs/MainWindowView.h"

namespace quorvan {

class TSettingsFile {
public:
  // Relative to the working directory at the moment of each load or save.
  static constexpr std::string_view kDefaultFileName = "Quorvan.cfg";

  // The stored fields, one per line, in file order.
  static constexpr auto kFields = SettingsFileFields();

  explicit TSettingsFile(std::filesystem::path file = std::filesystem::path(kDefaultFileName));

  // False, with every field as it is, when the file cannot be opened:
  // missing, unreadable, or anything but a regular file (a folder, a FIFO, a
  // device). A field reached before any line has held a token also keeps its
  // text.
  bool LoadIntoFields(TMainWindowView& view) const;
  // A file that cannot be replaced (read-only, a folder, an unwritable
  // directory, a write that fails) keeps its old content.
  void SaveFromFields(const TMainWindowView& view) const;

  [[nodiscard]] const std::filesystem::path& File() const noexcept { return file_; }

private:
  std::filesystem::path file_;
};

}  // namespace quorvan
