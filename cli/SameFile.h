#pragma once
// Whether two paths lead to one file, whatever their spelling: an output
// written there would replace the other output, or the file being read.

#include <filesystem>

namespace quorvan {

// Files that exist are compared by device and inode, so hard links, symbolic
// links and every spelling of a path agree. A file still to be created is
// compared by its absolute path with the symbolic links resolved, including
// a dangling link, which names the file it would create.
[[nodiscard]] bool NameTheSameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// The path `file` leads to past its symbolic links, each taken from the
// folder of the link: the file itself, or for a dangling link the file that
// writing through it would create.
[[nodiscard]] std::filesystem::path LinkedPath(const std::filesystem::path& file);

}  // namespace quorvan
