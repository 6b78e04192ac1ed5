#pragma once
// Replacing a file's content all at once: the new bytes go to a temporary file
// created exclusively beside the target, are flushed to disk, and are then
// renamed over the target. Readers see the old file or the new one, never a
// truncated or half-written one, wherever the folder lets a temporary file be
// made.

#include <filesystem>
#include <string_view>

namespace quorvan {

// Returns false, with the target untouched and no temporary file left
// behind, when any step fails. A folder that refuses new files (no write
// permission) gets no temporary file: a writable target in it is then cut and
// written in place instead, as a plain save would, and a write that fails
// there may leave it short. An existing target that is read-only (no write
// permission bit at all, or not writable by this process) is not replaced,
// even by a user such as root whom permission bits do not stop. A symbolic
// link is followed: the file it points to is replaced, or created when it does
// not exist yet, and the link stays. An existing target's permission bits, and
// its owner where the process may set it, carry over to the new file.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view content);

}  // namespace quorvan
