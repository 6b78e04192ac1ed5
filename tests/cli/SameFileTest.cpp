// No output may be written over a file the call reads, whatever the two
// names: made-up spellings and links of one file, each built on the last.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace quorvan
