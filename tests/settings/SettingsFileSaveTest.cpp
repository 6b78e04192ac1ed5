/*
 * Saves the fields of a TTextFieldStore through TSettingsFile::SaveFromFields and then examines
 * the disk: the bytes of the file, its mode and owner, and the names left in the directory. The
 * save reports nothing to these tests, so a refused or failed one shows only in old content that
 * is still there. Listing the directory after a save is how a forgotten temporary file would be
 * noticed. Several tests change state of the whole process, such as resource limits or the working
 * directory, and put it back before they check. Those that depend on permission bits go through
 * RunUnprivileged, since root is not stopped by them.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "inputs/TextFieldStore.h"
#include "settings/SettingsFile.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::ReadBytes;
using testing::TTemporaryDirectory;
using testing::WriteBytes;
namespace fs = std::filesystem;

// 20 characters of text and seven line ends of two bytes make the 34 bytes tested below.
const std::string kDefaultContent = "3000\r\n55\r\n50\r\n30\r\n25\r\n350\r\n10000\r\n";

// Follows links, so it gives the mode of the target. The mask drops the file type and keeps the
// permission, set-id and sticky bits; a failed stat fails the test and gives 0.
mode_t ModeOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// The user "nobody" of the usual systems; a process as root becomes it to be
// stopped by permission bits.
constexpr uid_t kNobody = 65534;

// raCannotDropRoot is kept apart from raFailed so that a test can be skipped where the system
// forbids the change of user.
enum class TRunAs { raRan, raFailed, raCannotDropRoot };

// Runs `action` as a user whom permission bits stop: in this process when it
// is not root, otherwise in a child process that has given up root for
// kNobody.
TRunAs RunUnprivileged(const std::function<void()>& action) {
  if (::geteuid() != 0) {
    action();
    return TRunAs::raRan;
  }
  // Any value but 0 would do that the child does not otherwise exit with.
  constexpr int kCannotDropRoot = 3;
  const pid_t child = ::fork();
  if (child < 0) return TRunAs::raFailed;
  if (child == 0) {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups, and root's groups could still open files to it.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kCannotDropRoot);
    // What the action does to files is seen by the parent, but changes to variables and failed
    // expectations stay in the child. Callers must therefore judge by the disk.
    action();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return TRunAs::raFailed;
  if (WEXITSTATUS(status) == kCannotDropRoot) return TRunAs::raCannotDropRoot;
  return WEXITSTATUS(status) == 0 ? TRunAs::raRan : TRunAs::raFailed;
}

TEST(SettingsFileSave, DefaultsGiveSevenCrLfLinesOf34Bytes) {
  const TTemporaryDirectory directory;
  const TTextFieldStore view;
  TSettingsFile(directory / "Quorvan.cfg").SaveFromFields(view);
  EXPECT_EQ(ReadBytes(directory / "Quorvan.cfg"), kDefaultContent);
  EXPECT_EQ(kDefaultContent.size(), 34U);
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"Quorvan.cfg"}) << "no temporary file is left";
}

TEST(SettingsFileSave, WritesTheTextsByteForByteAndReplacesLongerContent) {
  const TTemporaryDirectory directory;
  const fs::path file = directory / "Quorvan.cfg";
  // Longer than the new content, so bytes left over from the old file would show at the end.
  WriteBytes(file, "1\n2\n3\n4\n5\n6\n7\n8\n9\n" + std::string(500, 'x'));
  TTextFieldStore view;
  // Blanks, a tab and a byte outside ASCII are kept, although a load would take just the first
  // token of the line.
  view.SetText(TControl::DepositEdit, " 12 \xe9\t");
  view.SetText(TControl::NumRunsEdit, "");
  TSettingsFile(file).SaveFromFields(view);
  EXPECT_EQ(ReadBytes(file), " 12 \xe9\t\r\n55\r\n50\r\n30\r\n25\r\n350\r\n\r\n");
}

TEST(SettingsFileSave, AFieldNeverBreaksItsLine) {
  // The window keeps these characters out of its fields; should a field hold
  // them all the same, every other field must still come back on its own line.
  using namespace std::string_literals;
  const TTemporaryDirectory directory;
  const TSettingsFile settings(directory / "Quorvan.cfg");
  TTextFieldStore saved;
  saved.SetText(TControl::DepositEdit, "12\n34");
  saved.SetText(TControl::AvgProfitEdit, "5\r\n6");
  saved.SetText(TControl::PercWinsEdit, "4\x1a" "5");
  saved.SetText(TControl::MaxDrawdownEdit, "3\0" "1"s);
  settings.SaveFromFields(saved);
  // Line feeds, returns, Ctrl-Z and NUL are dropped and the rest is joined: "5\r\n6" becomes 56. A
  // line feed left in would move every later field down a line, and a Ctrl-Z would end the content
  // for the next load.
  EXPECT_EQ(ReadBytes(directory / "Quorvan.cfg"), "1234\r\n56\r\n45\r\n31\r\n25\r\n350\r\n10000\r\n");
  TTextFieldStore loaded;
  ASSERT_TRUE(settings.LoadIntoFields(loaded));
  // The fifth line, the first one after the four altered texts.
  EXPECT_EQ(loaded.GetText(TControl::AvgLossEdit), "25");
  EXPECT_EQ(loaded.GetText(TControl::NumRunsEdit), "10000");
}

// Saving and loading is no exact round trip: the empty text is written as a bare line end, and a
// load fills a line without a token from the one before, here the sixth with 420.
TEST(SettingsFileSave, EmptyRunCountComesBackAsTheTradesText) {
  const TTemporaryDirectory directory;
  const TSettingsFile settings(directory / "Quorvan.cfg");
  TTextFieldStore saved;
  saved.SetText(TControl::NumTradesEdit, "420");
  saved.SetText(TControl::NumRunsEdit, "");
  settings.SaveFromFields(saved);
  TTextFieldStore loaded;
  settings.LoadIntoFields(loaded);
  EXPECT_EQ(loaded.GetText(TControl::NumRunsEdit), "420");
}

TEST(SettingsFileSave, ReadOnlyFileIsNotReplacedEvenForRoot) {
  const TTemporaryDirectory directory;
  const fs::path file = directory / "Quorvan.cfg";
  WriteBytes(file, "old\r\n");
  // These bits alone stop neither root from writing nor anyone who may write to the folder from
  // renaming a new file over this one. The old content survives only if the save respects the bits
  // by itself.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  TTextFieldStore view;
  TSettingsFile(file).SaveFromFields(view);
  EXPECT_EQ(ReadBytes(file), "old\r\n");
  EXPECT_EQ(ModeOf(file), 0444U);
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"Quorvan.cfg"});
}

TEST(SettingsFileSave, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const TTemporaryDirectory directory;
  const fs::path file = directory / "Quorvan.cfg";
  WriteBytes(file, "old\r\n");

  // A file-size limit below the 34 bytes makes the write itself fail (EFBIG),
  // as a full disk would.
  rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // The default action of SIGXFSZ ends the process; ignored, it lets the write return its error to
  // the save.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // one again.
  small.rlim_cur = 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  TSettingsFile(file).SaveFromFields(TTextFieldStore());
  // Lifted before the checks, because the limit holds for every file the process writes, a test
  // report included.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
  std::signal(SIGXFSZ, previousHandler);

  // The old bytes can survive only if the new ones were not written over them first.
  EXPECT_EQ(ReadBytes(file), "old\r\n");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"Quorvan.cfg"});
}

TEST(SettingsFileSave, UnusableTargetsAreLeftAlone) {
  const TTemporaryDirectory directory;
  // A folder where the file should be, and a file in a folder that is missing.
  fs::create_directory(directory / "Quorvan.cfg");
  TSettingsFile(directory / "Quorvan.cfg").SaveFromFields(TTextFieldStore());
  TSettingsFile(directory / "missing" / "Quorvan.cfg").SaveFromFields(TTextFieldStore());
  EXPECT_TRUE(fs::is_directory(directory / "Quorvan.cfg"));
  // A temporary file left inside the folder would show here; one left beside it would show in the
  // listing.
  EXPECT_TRUE(fs::is_empty(directory / "Quorvan.cfg"));
  // The missing folder has not been created either.
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"Quorvan.cfg"});
}

TEST(SettingsFileSave, KeepsTheFilesPermissionsAndOwnerAndFollowsALink) {
  const TTemporaryDirectory directory;
  const fs::path real = directory / "real.cfg";
  WriteBytes(real, "old\r\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  // Root saving another user's file must not take it over.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
  }
  // A relative target counts from the link's folder, not from the working directory.
  fs::create_symlink("real.cfg", directory / "Quorvan.cfg");
  TSettingsFile(directory / "Quorvan.cfg").SaveFromFields(TTextFieldStore());
  // Renaming a new file onto the link's own name would have turned the link into a regular file
  // and left the old content in real.cfg.
  EXPECT_TRUE(fs::is_symlink(directory / "Quorvan.cfg"));
  EXPECT_EQ(ReadBytes(real), kDefaultContent);
  EXPECT_EQ(ModeOf(real), 0640U);
  struct stat status {};
  ASSERT_EQ(::stat(real.c_str(), &status), 0);
  if (root) {
    // A file newly created by root would belong to root, so the save has to carry the owner and
    // group over.
    EXPECT_EQ(std::pair(status.st_uid, status.st_gid), std::pair(uid_t{4321}, gid_t{4322}));
  }
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"Quorvan.cfg", "real.cfg"}));
}

// Without write permission on the folder no name can be added or replaced, which rules out a
// temporary file and a rename. An existing file can still be opened and overwritten if its own
// bits allow it.
TEST(SettingsFileSave, InAFolderWithoutWritePermissionAWritableFileIsWrittenInPlace) {
  struct TLockedCase {
    const char* Name;
    mode_t FileMode;
    std::string Expected;
  };
  const TLockedCase cases[] = {
      {"writable file: saved in place", 0644, kDefaultContent},
      {"read-only file: left alone", 0444, "old\r\n"},
  };
  const TTemporaryDirectory directory;
  // The unprivileged user must reach the folder that holds the file.
  ASSERT_EQ(::chmod(directory.Path().c_str(), 0711), 0);
  const fs::path locked = directory / "locked";
  const fs::path file = locked / "Quorvan.cfg";
  for (const TLockedCase& c : cases) {
    fs::create_directory(locked);
    WriteBytes(file, "old\r\n");
    ASSERT_EQ(::chmod(file.c_str(), c.FileMode), 0);
    if (::geteuid() == 0) {
      // The write bit of 0644 is the owner's, so the file must belong to the user who will save
      // it.
      ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    // Locked only after the file is in place, as an ordinary user could not create it afterwards.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    const TRunAs ran = RunUnprivileged([&file] { TSettingsFile(file).SaveFromFields(TTextFieldStore()); });
    if (ran == TRunAs::raCannotDropRoot) {
      GTEST_SKIP() << "running as root and cannot become an unprivileged user";
    }
    EXPECT_EQ(ran, TRunAs::raRan) << c.Name;

    EXPECT_EQ(ReadBytes(file), c.Expected) << c.Name;
    EXPECT_EQ(ModeOf(file), c.FileMode) << c.Name;
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(locked)) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"Quorvan.cfg"}) << c.Name << ": no temporary file is left";
    // Unlocked again, or an ordinary user could not remove the file and the next case could not
    // start afresh.
    ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    fs::remove_all(locked);
  }
}

TEST(SettingsFileSave, ALinkToAMissingFileCreatesThatFileAndStaysALink) {
  struct TLinkCase {
    const char* Name;
    // Links made in order, each from a name in the directory to its target.
    std::vector<std::pair<std::string, std::string>> Links;
    // The file at the end of the links, relative to the directory.
    std::string Created;
  };
  const TTemporaryDirectory directory;
  const std::string absolute = (directory / "absolute.cfg").string();
  const TLinkCase cases[] = {
      {"relative target", {{"Quorvan.cfg", "real.cfg"}}, "real.cfg"},
      {"absolute target", {{"Quorvan.cfg", absolute}}, "absolute.cfg"},
      {"chain of two links", {{"Quorvan.cfg", "middle.cfg"}, {"middle.cfg", "end.cfg"}}, "end.cfg"},
      {"target in a subfolder", {{"Quorvan.cfg", "sub/../sub/real.cfg"}}, "sub/real.cfg"},
  };
  for (const TLinkCase& c : cases) {
    // Removing a link leaves its target alone, so each case starts from an empty directory.
    for (const auto& entry : fs::directory_iterator(directory.Path())) fs::remove_all(entry.path());
    // The path "sub/../sub/real.cfg" resolves only while sub exists; the other cases ignore it.
    fs::create_directory(directory / "sub");
    // The target comes first in the call, and it need not exist: every chain ends at a missing
    // file.
    for (const auto& [link, target] : c.Links) fs::create_symlink(target, directory / link);
    TSettingsFile(directory / "Quorvan.cfg").SaveFromFields(TTextFieldStore());
    EXPECT_TRUE(fs::is_symlink(directory / "Quorvan.cfg")) << c.Name;
    EXPECT_EQ(ReadBytes(directory / c.Created), kDefaultContent) << c.Name;
    // Read through the link, which shows that it leads to the file just created.
    EXPECT_EQ(ReadBytes(directory / "Quorvan.cfg"), kDefaultContent) << c.Name;
  }
}

TEST(SettingsFileSave, ALoopOfLinksIsLeftAlone) {
  const TTemporaryDirectory directory;
  fs::create_symlink("other.cfg", directory / "Quorvan.cfg");
  fs::create_symlink("Quorvan.cfg", directory / "other.cfg");
  // Such a path never arrives at a file, so there is nothing to write to, and replacing either
  // link would break the loop.
  TSettingsFile(directory / "Quorvan.cfg").SaveFromFields(TTextFieldStore());
  EXPECT_TRUE(fs::is_symlink(directory / "Quorvan.cfg"));
  EXPECT_TRUE(fs::is_symlink(directory / "other.cfg"));
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"Quorvan.cfg", "other.cfg"}));
}

TEST(SettingsFileSave, DefaultNameIsResolvedInTheWorkingDirectory) {
  const TTemporaryDirectory directory;
  const fs::path previous = fs::current_path();
  fs::current_path(directory.Path());
  TSettingsFile().SaveFromFields(TTextFieldStore());
  // Put back before the check, since the working directory is shared by all tests of the process.
  fs::current_path(previous);
  EXPECT_EQ(ReadBytes(directory / "Quorvan.cfg"), kDefaultContent);
}

}  // namespace
}  // namespace quorvan
