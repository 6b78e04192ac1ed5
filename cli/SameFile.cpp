#include "cli/SameFile.h"

#include <sys/stat.h>

#include <system_error>
#include <utility>
#include <variant>

namespace quorvan {
namespace {

namespace fs = std::filesystem;

// The kernel gives up after 40 links in a row, and so does this.
constexpr int kMaxLinkHops = 40;

// Device and inode of a file that exists, or the resolved path of one that
// does not.
using TFileIdentity = std::variant<std::pair<dev_t, ino_t>, fs::path>;

TFileIdentity IdentityOf(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) == 0) return std::pair{status.st_dev, status.st_ino};

  std::error_code error;
  const fs::path target = LinkedPath(file);
  fs::path absolute = fs::absolute(target, error);
  if (error) absolute = target;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) return absolute.lexically_normal();
  return resolved;
}

}  // namespace

fs::path LinkedPath(const fs::path& file) {
  std::error_code error;
  fs::path target = file;
  for (int hop = 0; hop < kMaxLinkHops && fs::is_symlink(fs::symlink_status(target, error)); ++hop) {
    const fs::path link = fs::read_symlink(target, error);
    if (error) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

bool NameTheSameFile(const fs::path& first, const fs::path& second) {
  return IdentityOf(first) == IdentityOf(second);
}

}  // namespace quorvan
