#include "settings/AtomicFileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace quorvan {
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr int kTemporaryNameAttempts = 100;
// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

// The file a save must write: the target itself or, for a symbolic link, the
// end of its chain of links, which need not exist yet. None for a loop of
// links or a link that cannot be read.
std::optional<std::filesystem::path> ResolveTarget(const std::filesystem::path& target) {
  std::filesystem::path file = target;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) return file;
    const std::filesystem::path pointee = std::filesystem::read_symlink(file, error);
    if (error) return std::nullopt;
    // A relative link is relative to the folder that holds the link.
    file = pointee.is_absolute() ? pointee : file.parent_path() / pointee;
  }
  return std::nullopt;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
  std::filesystem::path directory = file.parent_path();
  return directory.empty() ? std::filesystem::path(".") : directory;
}

std::string RandomSuffix(std::mt19937& generator) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix(8, '\0');
  for (char& c : suffix) c = kAlphabet[pick(generator)];
  return suffix;
}

struct TTemporaryFile {
  std::filesystem::path Path;
  int Descriptor = -1;
};

// None when no temporary file can be made; `error` then tells why.
std::optional<TTemporaryFile> CreateTemporaryBeside(const std::filesystem::path& target, int& error) {
  std::random_device entropy;
  std::mt19937 generator(entropy());
  const std::filesystem::path directory = DirectoryOf(target);
  // Appended piece by piece: GCC 12 at -O3 takes "." + string for an
  // overlapping copy (-Wrestrict) that cannot happen.
  std::string stem = ".";
  stem += target.filename().string();
  stem += '.';
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::filesystem::path candidate = directory / (stem + RandomSuffix(generator) + ".tmp");
    // 0666 so that the umask decides, as for any newly created file.
    const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return TTemporaryFile{std::move(candidate), descriptor};
    error = errno;
    if (error != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool WriteAll(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// What a plain save does: the file itself is cut and written anew. Only the
// regular file that was checked is written; opening without blocking keeps a
// FIFO put in its place meanwhile from holding the save up.
bool WriteInPlace(const std::filesystem::path& file, const struct stat& checked, std::string_view content) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat opened {};
  bool written = ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
                 opened.st_dev == checked.st_dev && opened.st_ino == checked.st_ino;
  written = written && ::ftruncate(descriptor, 0) == 0;
  written = written && WriteAll(descriptor, content);
  written = written && ::fsync(descriptor) == 0;
  written = (::close(descriptor) == 0) && written;
  return written;
}

void SyncDirectory(const std::filesystem::path& directory) {
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  // Only makes the rename itself durable; the content is already on disk.
  static_cast<void>(::fsync(descriptor));
  ::close(descriptor);
}

}  // namespace

bool ReplaceFileContent(const std::filesystem::path& target, std::string_view content) {
  const std::optional<std::filesystem::path> resolved = ResolveTarget(target);
  if (!resolved) return false;
  const std::filesystem::path& file = *resolved;

  std::optional<mode_t> keptMode;
  struct stat existing {};
  bool replacing = false;
  if (::stat(file.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return false;
    // The mode bits are tested as well as access(): root may write anything,
    // yet a file marked read-only must still keep its content.
    if ((existing.st_mode & kAnyWriteBit) == 0) return false;
    if (::access(file.c_str(), W_OK) != 0) return false;
    keptMode = existing.st_mode & 07777;
    replacing = true;
  } else if (errno != ENOENT) {
    return false;
  }

  int temporaryError = 0;
  std::optional<TTemporaryFile> temporary = CreateTemporaryBeside(file, temporaryError);
  if (!temporary) {
    // A folder that refuses new files may still hold a file that its user
    // may write. Any other failure (a full disk, no inodes left) would leave
    // the rewritten file short, so the old one stays.
    const bool folderRefusesNewFiles = temporaryError == EACCES || temporaryError == EPERM;
    return replacing && folderRefusesNewFiles && WriteInPlace(file, existing, content);
  }

  bool written = true;
  if (replacing) {
    // The owner carries over where the process may set it (as root); for
    // anyone else it already is the owner, or the call fails harmlessly.
    // Owner first: changing it may clear set-id bits that the mode restores.
    // Held in a variable: glibc's fortified headers refuse a discarded result.
    [[maybe_unused]] const int ownerSet = ::fchown(temporary->Descriptor, existing.st_uid, existing.st_gid);
    if (::fchmod(temporary->Descriptor, *keptMode) != 0) written = false;
  }
  written = written && WriteAll(temporary->Descriptor, content);
  written = written && ::fsync(temporary->Descriptor) == 0;
  written = (::close(temporary->Descriptor) == 0) && written;
  if (!written || ::rename(temporary->Path.c_str(), file.c_str()) != 0) {
    ::unlink(temporary->Path.c_str());
    return false;
  }
  SyncDirectory(DirectoryOf(file));
  return true;
}

}  // namespace quorvan
