// The files quorvan-sim reads and writes, as a user names them: no output
// over a file being read, every output checked before the runs, and names
// that reach the JSON and the report as the bytes they are.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/ChildProcess.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;
using testing::Sim;
using testing::ReadBytes;
using testing::TProcessOutcome;
using testing::TTemporaryDirectory;
using testing::WriteBytes;

// Tests read this file or copy it into a temporary directory; none of them names it as an output,
// so the source tree stays as it is.
const std::string kSample = std::string(QUORVAN_SOURCE_DIR) + "/examples/trades.csv";
// A small seeded run, 100 runs of 10 trades, for calls where the files matter and the results do
// not.
const std::vector<std::string> kQuickRun = {"--runs", "100", "--trades", "10", "--seed", "1"};

// Takes the first list by value, so a shared constant such as kQuickRun is left unchanged. The
// order is kept: the arguments of second follow those of first.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// One call per case names the same file as input and output under two spellings. The files are
// shared by the cases, so their bytes and the folder's entries are compared after each call, not
// once at the end.
TEST(QuorvanSimFiles, AnOutputOverAFileBeingReadIsAUsageErrorAndTheFileIsKept) {
  const TTemporaryDirectory directory;
  const std::string sample = ReadBytes(kSample);
  const fs::path list = directory / "t.csv";
  const fs::path settings = directory / "Quorvan.cfg";
  WriteBytes(list, sample);
  WriteBytes(settings, "3000\r\n");
  // The folder has to exist for sub/../t.csv to resolve: the system looks up sub before it steps
  // back out of it.
  fs::create_directory(directory / "sub");
  // A relative link target is resolved from the link's own folder, not from the working directory.
  // chain.csv therefore takes two steps to the list: link.csv, then t.csv.
  fs::create_symlink("t.csv", directory / "link.csv");
  fs::create_symlink("link.csv", directory / "chain.csv");
  // A hard link is a second name for the same file. Resolving both paths still gives two different
  // names, so only the identity of the file itself shows the clash.
  fs::create_hard_link(list, directory / "hard.csv");
  fs::create_directory_symlink(directory.Path(), directory / "folder");
  fs::create_symlink("Quorvan.cfg", directory / "link.cfg");
  // Taken once the links are made, so that a later difference can only come from a call.
  const std::vector<std::string> entries = directory.Entries();
  const std::vector<std::string> sweep = {"--sweep", "deposit=3000,4000"};

  struct TCase {
    std::string Input;
    fs::path Read;
    std::string Output;
    std::string Written;
    std::vector<std::string> Extra;
    const char* Why;
  };
  // Written is handed over as spelled here; fs::path does not fold the sub/.. away when it joins
  // the parts.
  const TCase cases[] = {
      {"--trade-list", list, "--report", list.string(), {}, "the same spelling"},
      {"--trade-list", fs::relative(list), "--csv", "./" + fs::relative(list).string(), {}, "a ./ spelling"},
      {"--trade-list", list, "--runs-csv", fs::relative(list).string(), {}, "relative against absolute"},
      {"--trade-list", list, "--ruin-curve", (directory / "sub" / ".." / "t.csv").string(), {}, "a detour"},
      {"--trade-list", list, "--bands-csv", (directory / "link.csv").string(), {}, "a symbolic link"},
      {"--trade-list", directory / "hard.csv", "--report", list.string(), {}, "a hard link"},
      {"--trade-list", list, "--csv", (directory / "chain.csv").string(), sweep, "a sweep's CSV, a chain of links"},
      {"--trade-list", list, "--report", (directory / "folder" / "t.csv").string(), sweep,
       "a sweep's report through a linked folder"},
      {"--settings", settings, "--csv", (directory / "link.cfg").string(), {}, "the settings file as well"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const TProcessOutcome outcome =
        Sim(Joined(Joined(kQuickRun, {c.Input, c.Read.string(), c.Output, c.Written}), c.Extra));
    EXPECT_EQ(outcome.ExitCode, 2);
    // Only the start is compared, as more text may follow. The options are named, output first:
    // "--report and --trade-list name the same file" for the first case.
    EXPECT_TRUE(outcome.Err.starts_with("quorvan-sim: " + c.Output + " and " + c.Input + " name the same file\n"))
        << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(ReadBytes(list), sample);
    EXPECT_EQ(ReadBytes(settings), "3000\r\n");
    EXPECT_EQ(directory.Entries(), entries);
  }
}

// A good output, kept.csv, is named ahead of one that cannot be created. If outputs were opened
// and emptied one by one, kept.csv would lose its bytes before the bad target was reached.
TEST(QuorvanSimFiles, AnOutputThatCannotBeCreatedFailsBeforeAnyRunAndKeepsTheOtherFiles) {
  const TTemporaryDirectory directory;
  const fs::path kept = directory / "kept.csv";
  WriteBytes(kept, "kept\n");
  WriteBytes(directory / "plain", "x\n");
  // Creating a link does not check its target, so this one exists while the folder it points into
  // does not.
  fs::create_symlink("nodir/x.html", directory / "dangling.html");
  // Taken before the folder "closed" is made, which is why that folder has to go again before the
  // last comparison.
  const std::vector<std::string> entries = directory.Entries();

  struct TCase {
    std::string Target;
    const char* Why;
  };
  std::vector<TCase> cases = {
      {(directory / "nodir" / "x.html").string(), "the folder does not exist"},
      {(directory / "plain" / "x.html").string(), "the folder is a file"},
      {directory.Path().string(), "the output is a folder"},
      {(directory / "new").string() + "/", "a name ending in a slash"},
      {(directory / "dangling.html").string(), "a link into a folder that does not exist"},
  };
  // Root may write anywhere, so only another user meets a folder it may not.
  if (::geteuid() != 0) {
    fs::create_directory(directory / "closed");
    // Read and execute let the user list and enter the folder; without write, no new name can be
    // made in it.
    fs::permissions(directory / "closed", fs::perms::owner_read | fs::perms::owner_exec);
    cases.push_back({(directory / "closed" / "x.html").string(), "a folder that may not be written"});
  }
  // Long enough that a simulation would show; the bar drawn at the start of
  // the runs would show too.
  const std::vector<std::string> heavy = {"--runs", "1000000", "--trades", "3000", "--progress"};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // Both kinds of call are tried, a single one and a sweep. The type named on the first element
    // also serves the second, which is a bare list.
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"--csv", kept.string(), "--report", c.Target},
          {"--sweep", "deposit=3000,4000", "--csv", kept.string(), "--report", c.Target}}) {
      const TProcessOutcome outcome = Sim(Joined(heavy, call));
      EXPECT_EQ(outcome.ExitCode, 1) << call.front();
      // The whole of standard error is compared, so a progress bar drawn before the message would
      // fail here.
      EXPECT_EQ(outcome.Err, "quorvan-sim: cannot write '" + c.Target + "'\n") << call.front();
      EXPECT_EQ(outcome.Out, "");
      EXPECT_EQ(ReadBytes(kept), "kept\n");
    }
    EXPECT_EQ(Sim({"--dry-run", "--report", c.Target}).ExitCode, 0) << "a dry run writes nothing";
  }
  // Absent when the test runs as root. fs::remove throws on a folder that is not empty, so a
  // report left inside would fail the test too.
  if (fs::exists(directory / "closed")) {
    fs::permissions(directory / "closed", fs::perms::owner_all);
    fs::remove(directory / "closed");
  }
  EXPECT_EQ(directory.Entries(), entries) << "nothing created";

  // Checked, not emptied: an existing file outlives a call that then fails.
  const TProcessOutcome failed = Sim(Joined(kQuickRun, {"--deposit", "abc", "--csv", kept.string()}));
  // A deposit that does not convert ends with 1, like a target that cannot be written; 2 is what
  // the clash of names above gives.
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_EQ(ReadBytes(kept), "kept\n");
}

TEST(QuorvanSimFiles, NamesAndTextsReachTheJsonAndTheReportAsTheirBytes) {
  const TTemporaryDirectory directory;
  const fs::path report = directory / "r.html";
  struct TCase {
    std::string Name;
    std::string Json;
    std::string Html;
    const char* Why;
  };
  const TCase cases[] = {
      {"trädes-€.csv", "trädes-€.csv", "trädes-€.csv", "UTF-8 as it is"},
      {"tr\xe4" "des.csv", "tr\\u00E4des.csv", "tr\ufffddes.csv", "a Latin-1 byte marked"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const fs::path list = directory / c.Name;
    fs::copy_file(kSample, list);
    const TProcessOutcome outcome =
        Sim(Joined(kQuickRun, {"--trade-list", list.string(), "--json", "--report", report.string()}));
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    // The parser refuses malformed UTF-8, so a bare 0xE4 byte passed through to the output would
    // fail here.
    ASSERT_TRUE(nlohmann::json::accept(outcome.Out));
    EXPECT_NE(outcome.Out.find("\"file\":\"" + (directory / c.Json).string() + "\""), std::string::npos)
        << outcome.Out;
    EXPECT_NE(ReadBytes(report).find("id=\"trade-list-file\">" + (directory / c.Html).string() + "</span>"),
              std::string::npos);
  }

  // A swept value and the error it gives, in the JSON and on the page.
  const TProcessOutcome sweep =
      Sim(Joined(kQuickRun, {"--sweep", "deposit=3000,3000€", "--json", "--report", report.string()}));
  EXPECT_EQ(sweep.ExitCode, 1) << "a point failed";
  // The element is copied out: the parsed document is a temporary, and a reference into it would
  // dangle after this line.
  const nlohmann::json point = nlohmann::json::parse(sweep.Out)["points"][1];
  EXPECT_EQ(point["inputs"]["deposit"], "3000€");
  EXPECT_EQ(point["error"], "'3000€' is not a valid integer value.");
  // Parsing gives the same value for an escaped euro sign and a plain one, so only the raw text
  // can tell them apart.
  EXPECT_NE(sweep.Out.find("\"3000€\""), std::string::npos) << "written as it is, not escaped";
  const std::string page = ReadBytes(report);
  EXPECT_NE(page.find("&#39;3000€&#39; is not a valid integer value."), std::string::npos);
  EXPECT_EQ(page.find("Ã"), std::string::npos) << "no character read as Latin-1";
}

}  // namespace
}  // namespace quorvan
