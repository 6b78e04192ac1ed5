// No output may be written over a file the call reads, whatever the two
// names: made-up spellings and links of one file, each built on the last.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cli/SameFile.h"
#include "cli/SimOptions.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;
using testing::TTemporaryDirectory;
using testing::WriteBytes;

const std::vector<std::string> kOutputOptions = {"--runs-csv", "--ruin-curve", "--csv", "--report", "--bands-csv"};
const std::vector<std::string> kInputOptions = {"--settings", "--trade-list"};

// Another name of the file `name` leads to: a new spelling of the path, or a
// new link made in `directory` (or beside `name`), so that repeated calls
// give detours through links of links.
class TSpellings {
public:
  TSpellings(const fs::path& directory, unsigned seed) : directory_(directory), random_(seed) {}

  fs::path Another(const fs::path& name) {
    const fs::path folder = name.parent_path();
    const fs::path file = name.filename();
    const std::string next = std::to_string(made_++);
    switch (random_() % 8) {
      case 0: return fs::relative(name);
      case 1: return fs::absolute(name);
      case 2: return folder / "." / file;
      case 3:
        fs::create_directories(folder / ("d" + next));
        return folder / ("d" + next) / ".." / file;
      case 4: return fs::path(folder.string() + "//" + file.string());
      case 5:
        fs::create_symlink(fs::absolute(name), directory_ / ("l" + next));
        return directory_ / ("l" + next);
      case 6:
        // Beside the name, the link's relative target reads the same.
        fs::create_symlink(file, folder / ("r" + next));
        return folder / ("r" + next);
      default:
        if (random_() % 2 == 0) {
          fs::create_hard_link(name, folder / ("h" + next));
          return folder / ("h" + next);
        }
        fs::create_directory_symlink(fs::absolute(folder), directory_ / ("f" + next));
        return directory_ / ("f" + next) / file;
    }
  }

  // A name after one to four steps.
  fs::path Of(const fs::path& name) {
    fs::path spelled = name;
    for (unsigned steps = 1 + random_() % 4; steps > 0; --steps) spelled = Another(spelled);
    return spelled;
  }

private:
  fs::path directory_;
  std::mt19937 random_;
  int made_ = 0;
};

TEST(SameFile, EveryOutputOverAnySpellingOfAFileBeingReadIsAUsageError) {
  const TTemporaryDirectory directory;
  const fs::path read = directory / "t.csv";
  const fs::path other = directory / "u.csv";
  WriteBytes(read, "100\n-50\n");
  WriteBytes(other, "100\n-50\n");
  TSpellings spellings(directory.Path(), 21);
  for (int trial = 0; trial < 60; ++trial) {
    const fs::path inputName = spellings.Of(read);
    const fs::path outputName = spellings.Of(read);
    const fs::path otherName = spellings.Of(other);
    for (const std::string& input : kInputOptions) {
      for (const std::string& output : kOutputOptions) {
        SCOPED_TRACE(input + " " + inputName.string() + " " + output + " " + outputName.string());
        try {
          static_cast<void>(ParseSimOptions({input, inputName.string(), output, outputName.string()}));
          ADD_FAILURE() << "accepted";
        } catch (const EUsageError& error) {
          EXPECT_EQ(error.Message(), output + " and " + input + " name the same file");
        }
        // A file beside it, however named, is another file.
        EXPECT_NO_THROW(static_cast<void>(ParseSimOptions({input, inputName.string(), output, otherName.string()})))
            << otherName;
      }
    }
  }
  EXPECT_EQ(testing::ReadBytes(read), "100\n-50\n");
}

// A file still to be created, reached through links of links, each link's
// target taken from the folder of that link.
TEST(SameFile, AChainOfLinksToAFileStillToBeCreatedLeadsToIt) {
  const TTemporaryDirectory directory;
  fs::create_directory(directory / "a");
  fs::create_directory(directory / "b");
  const fs::path missing = directory / "b" / "new.csv";
  fs::create_symlink(missing, directory / "one.csv");
  fs::create_symlink("one.csv", directory / "two.csv");
  fs::create_symlink("two.csv", directory / "three.csv");
  fs::create_symlink("new.csv", directory / "b" / "near.csv");
  fs::create_symlink("../b/near.csv", directory / "a" / "far.csv");
  fs::create_symlink(directory / "b" / "other.csv", directory / "elsewhere.csv");
  fs::create_symlink("loop2", directory / "loop1");
  fs::create_symlink("loop1", directory / "loop2");

  const struct {
    fs::path Name;
    bool LeadsThere;
    const char* Why;
  } cases[] = {
      {directory / "one.csv", true, "one link"},
      {directory / "two.csv", true, "a link to a link"},
      {directory / "three.csv", true, "three links"},
      {directory / "a" / "far.csv", true, "two links in two folders, each target relative to its own"},
      {directory / "elsewhere.csv", false, "a link to another new file beside it"},
      {directory / "loop1", false, "a loop of links ends at the bound of hops"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(NameTheSameFile(c.Name, missing), c.LeadsThere);
    EXPECT_EQ(NameTheSameFile(missing, c.Name), c.LeadsThere);
    if (c.LeadsThere) {
      EXPECT_EQ(LinkedPath(c.Name).lexically_normal(), missing);
      try {
        static_cast<void>(ParseSimOptions({"--runs-csv", c.Name.string(), "--csv", missing.string()}));
        ADD_FAILURE() << "accepted";
      } catch (const EUsageError& error) {
        EXPECT_EQ(error.Message(), "--runs-csv and --csv name the same file");
      }
    }
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing))) << "checking creates nothing";
}

}  // namespace
}  // namespace quorvan
