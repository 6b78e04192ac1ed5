#pragma once
// Whether two output paths lead to one file, whatever their spelling: the
// second file written would replace the first.

#include <filesystem>

namespace quorvan {

// Files that exist are compared by device and inode, so hard links, symbolic
// links and every spelling of a path agree. A file still to be created is
// compared by its absolute path with the symbolic links resolved, including
// a dangling link, which names the file it would create.
[[nodiscard]] bool NameTheSameFile(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace quorvan
