/*
 * Checks how command-line arguments become a TSimOptions, and how RunRulesOf and
 * TradeListReadOptionsOf turn those options into the rules of a run and the instructions for the
 * list reader. The parser is called directly, so a refusal arrives as an EUsageError, whose exact
 * message is mostly checked as well. A list named here need not exist, since RunRulesOf is handed
 * a list built in the test; the checks for two names of one file do look at the disk and get a
 * temporary directory. Two tests walk SimOptionTable(), so a new row is tested through its sample
 * and needs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/SimOptions.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan {
namespace {

using testing::TTemporaryDirectory;
using testing::WriteBytes;
using TTexts = std::vector<std::pair<TControl, std::string>>;

// The parser stores the text of an input without judging it. An option that takes a value takes
// the next argument whatever it looks like, so "--trades" "--runs" gives the number of trades the
// text "--runs". In the other form the value starts after the first '=', so "--runs=a=b" gives
// "a=b", and nothing after '=' is an empty value, not a missing one.
TEST(SimOptions, ValuesTakeBothFormsAndAreKeptAsTheyStand) {
  const TSimOptions options = ParseSimOptions({"--deposit", "3000", "--avg-profit=55", "--perc-wins", "-5",
                                               "--max-drawdown=", "--avg-loss", "", "--trades", "--runs",
                                               "--runs=a=b", "--per-lot= 1 ", "--switch", "$10", "--max-lots=x"});
  // The pairs stand in the order of the arguments, and the comparison holds the parser to that
  // order.
  const TTexts expected = {
      {TControl::DepositEdit, "3000"}, {TControl::AvgProfitEdit, "55"},  {TControl::PercWinsEdit, "-5"},
      {TControl::MaxDrawdownEdit, ""}, {TControl::AvgLossEdit, ""},      {TControl::NumTradesEdit, "--runs"},
      {TControl::NumRunsEdit, "a=b"},  {TControl::PerLotEdit, " 1 "},   {TControl::SwitchEdit, "$10"},
      {TControl::MaxLotsEdit, "x"},
  };
  EXPECT_EQ(options.FieldTexts, expected);
  EXPECT_EQ(options.Action, TSimAction::saRun);
}

TEST(SimOptions, OtherOptions) {
  const TSimOptions defaults = ParseSimOptions({});
  EXPECT_EQ(defaults.Sizing, TSizingMode::smNone);
  EXPECT_FALSE(defaults.Seed);
  EXPECT_FALSE(defaults.Progress);
  EXPECT_FALSE(defaults.DecimalSeparator);
  EXPECT_FALSE(defaults.Json || defaults.DryRun || defaults.SettingsFile);

  // 4294967295 is 2^32 - 1, the largest seed taken; one more is refused in UsageErrors below.
  const TSimOptions options =
      ParseSimOptions({"--sizing=automatic", "--seed", "4294967295", "--decimal-separator=,", "--json", "--progress",
                       "--no-progress", "--dry-run", "--settings", "a b.cfg"});
  EXPECT_EQ(options.Sizing, TSizingMode::smAutomatic);
  EXPECT_EQ(options.Seed, 4294967295U);
  EXPECT_EQ(options.DecimalSeparator, ',');
  EXPECT_TRUE(options.Json);
  EXPECT_EQ(options.Progress, false) << "the later of --progress and --no-progress wins";
  EXPECT_TRUE(options.DryRun);
  EXPECT_EQ(options.SettingsFile, std::filesystem::path("a b.cfg"));

  EXPECT_EQ(ParseSimOptions({"--sizing", "simple", "--seed=0"}).Sizing, TSizingMode::smSimple);
  // 0 is a seed like others and the lowest one; -1 is refused below.
  EXPECT_EQ(ParseSimOptions({"--seed=0"}).Seed, 0U);
}

// A "-" is stored as the file name it looks like; the parser gives it no meaning of its own here.
TEST(SimOptions, StatisticsAndTheirFiles) {
  const TSimOptions options = ParseSimOptions({"--details", "--runs-csv", "runs.csv", "--ruin-curve=-"});
  EXPECT_TRUE(options.Details);
  EXPECT_EQ(options.RunsCsvFile, std::filesystem::path("runs.csv"));
  EXPECT_EQ(options.RuinCurveFile, std::filesystem::path("-"));
  EXPECT_EQ(ParseSimOptions({"--report", "r.html"}).ReportFile, std::filesystem::path("r.html"));
  EXPECT_EQ(ParseSimOptions({"--bands-csv=b.csv"}).BandsCsvFile, std::filesystem::path("b.csv"));
}

TEST(SimOptions, ASweepHasAReportButNoFan) {
  EXPECT_EQ(ParseSimOptions({"--sweep", "per-lot=500,1000", "--report", "r.html"}).ReportFile,
            std::filesystem::path("r.html"));
  // The pattern of the tests below: the failure after the call is reached only if the arguments
  // were accepted, and the catch compares the whole message, which EXPECT_THROW alone cannot do.
  try {
    static_cast<void>(ParseSimOptions({"--sweep", "per-lot=500,1000", "--bands-csv", "b.csv"}));
    ADD_FAILURE() << "bands of a sweep";
  } catch (const EUsageError& error) {
    EXPECT_EQ(error.Message(), "--bands-csv writes the runs of a single call; a sweep writes --csv");
  }
}

// Neither "out" nor "./out" has to exist, so the two must be found equal by their paths. A new
// output option has to be added to this list to be covered.
TEST(SimOptions, EveryPairOfOutputOptionsIsKeptApart) {
  const std::vector<std::string> outputs = {"--runs-csv", "--ruin-curve", "--csv", "--report", "--bands-csv"};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // Starting at i + 1 takes each pair once and never an option with itself: 4 + 3 + 2 + 1 = 10
    // pairs for five options.
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      try {
        static_cast<void>(ParseSimOptions({outputs[i], "out", outputs[j], "./out"}));
        ADD_FAILURE() << outputs[i] << " " << outputs[j];
      } catch (const EUsageError& error) {
        EXPECT_EQ(error.Message(), outputs[i] + " and " + outputs[j] + " name the same file");
      }
    }
  }
  // With five different names the same options may be given together, so the refusals above come
  // from the names and not from the combination.
  EXPECT_NO_THROW(static_cast<void>(
      ParseSimOptions({"--runs-csv", "a", "--ruin-curve", "b", "--csv", "e", "--report", "c", "--bands-csv", "d"})));
}

// The two output options with these file names.
std::vector<std::string> BothOutputs(const std::filesystem::path& runs, const std::filesystem::path& curve) {
  return {"--runs-csv", runs.string(), "--ruin-curve", curve.string()};
}

// Sets up one file with several names, and some names of files that do not exist, then gives two
// of them as the two outputs of a call.
TEST(SimOptions, TwoOutputsLeadingToOneFileAreAUsageError) {
  const TTemporaryDirectory directory;
  const auto existing = directory / "a.csv";
  WriteBytes(existing, "kept\n");
  std::filesystem::create_directory(directory / "sub");
  // A relative target is read from the folder of the link, not from the working directory, so this
  // leads to the a.csv beside it.
  std::filesystem::create_symlink("a.csv", directory / "link.csv");
  std::filesystem::create_hard_link(existing, directory / "hard.csv");
  // new.csv is never created. Writing through this link would create it, which is why the link
  // counts as a name of that file.
  std::filesystem::create_symlink("new.csv", directory / "dangling.csv");
  std::filesystem::create_directory_symlink("sub", directory / "sublink");

  struct TCase {
    std::filesystem::path Runs;
    std::filesystem::path Curve;
    const char* Why;
  };
  // The first four cases name a file that exists, where the file system can say that two names are
  // one file. In the last three there is no file to ask about yet, so the answer has to come from
  // resolving the links and folders in the paths.
  const TCase cases[] = {
      {existing, std::filesystem::relative(existing), "absolute and relative spellings"},
      {existing, directory / "sub" / ".." / "a.csv", "a detour through another directory"},
      {directory / "link.csv", existing, "a symbolic link to the file"},
      {directory / "hard.csv", existing, "a hard link to the file"},
      {directory / "new.csv", std::filesystem::relative(directory / "new.csv"), "a file still to be created"},
      {directory / "dangling.csv", directory / "new.csv", "a dangling link names the file it would create"},
      {directory / "sublink" / "x.csv", directory / "sub" / "x.csv", "a new file behind a linked directory"},
  };
  for (const TCase& c : cases) {
    try {
      static_cast<void>(ParseSimOptions(BothOutputs(c.Runs, c.Curve)));
      ADD_FAILURE() << c.Why;
    } catch (const EUsageError& error) {
      EXPECT_EQ(error.Message(), "--runs-csv and --ruin-curve name the same file") << c.Why;
    }
  }
  // new.csv and x.csv are missing from the entries, so finding out where a name leads must not
  // open it for writing.
  EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"a.csv", "dangling.csv", "hard.csv", "link.csv", "sub",
                                                           "sublink"}))
      << "checking creates nothing";

  // Different files, existing or not, are fine.
  EXPECT_NO_THROW(static_cast<void>(ParseSimOptions(BothOutputs(existing, directory / "b.csv"))));
  // The same file name in two folders is two files, so comparing the last part of the paths would
  // not be enough.
  EXPECT_NO_THROW(static_cast<void>(ParseSimOptions(BothOutputs(directory / "b.csv", directory / "sub" / "b.csv"))));
  // The dangling link leads to new.csv, not to a.csv, so a link beside the file is no reason to
  // refuse.
  EXPECT_NO_THROW(static_cast<void>(ParseSimOptions(BothOutputs(directory / "dangling.csv", existing))));
}

// Writing an output over the settings file would destroy what the call is reading. The output is
// given through a link, so comparing the spelled names would miss it.
TEST(SimOptions, AnOutputOverTheSettingsFileBeingReadIsAUsageError) {
  const TTemporaryDirectory directory;
  const auto settings = directory / "Quorvan.cfg";
  WriteBytes(settings, "3000\r\n");
  std::filesystem::create_symlink("Quorvan.cfg", directory / "link.cfg");
  for (const char* option : {"--runs-csv", "--ruin-curve", "--report", "--bands-csv"}) {
    try {
      static_cast<void>(ParseSimOptions({"--settings", settings.string(), option, (directory / "link.cfg").string()}));
      ADD_FAILURE() << option;
    } catch (const EUsageError& error) {
      // The output comes first in the message although --settings comes first in the arguments.
      EXPECT_EQ(error.Message(), std::string(option) + " and --settings name the same file");
    }
  }
  EXPECT_NO_THROW(static_cast<void>(ParseSimOptions({"--settings", settings.string(), "--runs-csv", "runs.csv"})));
}

// Follows the options through both stages: what the parser stores, then what RunRulesOf makes of
// it together with a list.
TEST(SimOptions, TradeListRuinRuleAndGoal) {
  const TSimOptions defaults = ParseSimOptions({});
  EXPECT_FALSE(defaults.TradeListFile.has_value());
  EXPECT_FALSE(defaults.Ruin.has_value());
  // The options keep "not given" apart from a chosen rule; the rule from the peak is filled in
  // only when the rules are made. Without a trade list the second argument is null.
  EXPECT_EQ(RunRulesOf(defaults, nullptr).Ruin, TRuinRule::rrPeak);
  EXPECT_EQ(defaults.Block, 1);

  // --deposit is allowed beside a list, unlike the three inputs for wins and losses that the list
  // replaces.
  const TSimOptions options = ParseSimOptions(
      {"--trade-list", "t.csv", "--column=Net profit", "--block", "5", "--ruin", "deposit", "--goal=20", "--deposit", "1"});
  EXPECT_EQ(options.TradeListFile, std::filesystem::path("t.csv"));
  EXPECT_EQ(options.Column, "Net profit");
  EXPECT_EQ(options.Block, 5);
  EXPECT_EQ(options.Ruin, TRuinRule::rrDeposit);
  EXPECT_EQ(options.Challenge.Goals, std::vector<std::int32_t>{20});

  // A TTradeList holds whole ticks and the number of decimals they stand for; with 0 decimals
  // these are the amounts 1 and -1.
  const auto list = std::make_shared<const TTradeList>(TTradeList{{1, -1}, 0});
  const TRunRules rules = RunRulesOf(options, list);
  EXPECT_EQ(rules.Ruin, TRuinRule::rrDeposit);
  EXPECT_EQ(rules.GoalPercent, 20);
  EXPECT_FALSE(rules.Challenge) << "one goal alone is no challenge";
  EXPECT_EQ(rules.TradeList, list);
  EXPECT_EQ(rules.Block, 5);
}

// Besides the conflicts, this fixes the limits of whole numbers: 2147483647 is the largest 32-bit
// signed value, and 2147483648 is refused, not wrapped round.
TEST(SimOptions, TradeListConflictsAreUsageErrors) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Message;
  };
  // Order and value make no difference to a conflict: --perc-wins is refused before the list as
  // well as after it, and an empty --avg-loss still counts as given.
  const TCase cases[] = {
      {{"--trade-list", "t.csv", "--avg-profit", "55"},
       "--avg-profit is not used with --trade-list: the list's trades are the wins and losses"},
      {{"--perc-wins=40", "--trade-list=t.csv"},
       "--perc-wins is not used with --trade-list: the list's trades are the wins and losses"},
      {{"--trade-list", "t.csv", "--avg-loss", ""},
       "--avg-loss is not used with --trade-list: the list's trades are the wins and losses"},
      {{"--column", "Profit"}, "--column needs --trade-list"},
      {{"--block", "3"}, "--block needs --trade-list"},
      {{"--trade-list", "t.csv", "--block", "0"}, "--block takes a whole number from 1 to 2147483647, not '0'"},
      {{"--goal", "-5"}, "--goal takes a whole number from 1 to 2147483647, not '-5'"},
      {{"--goal", "2147483648"}, "--goal takes a whole number from 1 to 2147483647, not '2147483648'"},
      {{"--goal", "12.5"}, "--goal takes a whole number from 1 to 2147483647, not '12.5'"},
      {{"--ruin", "Peak"}, "--ruin takes peak or deposit, not 'Peak'"},
      {{"--trade-list="}, "--trade-list needs a file name"},
      {{"--trade-list", "t.csv", "--column="}, "--column needs a column name or number"},
  };
  for (const TCase& c : cases) {
    try {
      static_cast<void>(ParseSimOptions(c.Arguments));
      ADD_FAILURE() << c.Message;
    } catch (const EUsageError& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
}

// What each option of how to read a list stores, and that the reader is
// told exactly that.
TEST(SimOptions, HowToReadTheTradeListIsPassedToTheReader) {
  // Each field after the arguments is what the reader must be told; an empty one means that the
  // choice is left to the reader.
  struct TCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> Net;
    std::optional<std::string> Size;
    std::optional<TRowsWhere> Rows;
    std::optional<TDecimalMark> Mark;
    const char* Why;
  };
  // Blanks are treated in two ways. --net splits at '+' and keeps them, so "Commission+Swap+ Fee"
  // ends in " Fee". --rows-where splits at the first '=' and keeps the blanks of the column, but
  // strips them from the values: " Deal type = Buy , SELL" gives the column " Deal type " and the
  // values "Buy" and "SELL".
  const TCase cases[] = {
      {{}, {}, std::nullopt, std::nullopt, std::nullopt, "the reader chooses everything"},
      {{"--net", "Commission"}, {"Commission"}, std::nullopt, std::nullopt, std::nullopt, "one column"},
      {{"--net=Commission+Swap+ Fee"}, {"Commission", "Swap", " Fee"}, std::nullopt, std::nullopt, std::nullopt,
       "names as written, blanks too: the reader matches headers"},
      {{"--net", "a", "--net", "4+b"}, {"4", "b"}, std::nullopt, std::nullopt, std::nullopt,
       "the later --net replaces the earlier, numbers as names"},
      {{"--size-column", "Volume"}, {}, "Volume", std::nullopt, std::nullopt, "a size column"},
      {{"--rows-where", "Type=buy,sell"}, {}, std::nullopt, TRowsWhere{"Type", {"buy", "sell"}}, std::nullopt,
       "two values"},
      {{"--rows-where= Deal type = Buy , SELL"}, {}, std::nullopt, TRowsWhere{" Deal type ", {"Buy", "SELL"}},
       std::nullopt, "the column as written, the values without the blanks the reader ignores"},
      {{"--rows-where", "Comment=a=b"}, {}, std::nullopt, TRowsWhere{"Comment", {"a=b"}}, std::nullopt,
       "the column ends at the first '='"},
      {{"--decimal-comma"}, {}, std::nullopt, std::nullopt, TDecimalMark::dmComma, "a decimal comma"},
      {{"--decimal-point", "--decimal-point"}, {}, std::nullopt, std::nullopt, TDecimalMark::dmPoint,
       "the same mark twice is one mark"},
  };
  for (const TCase& c : cases) {
    // --column is given in each case, so the check below also shows that none of the other options
    // disturbs it.
    std::vector<std::string> arguments = {"--trade-list", "t.csv", "--column", "3"};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const TTradeListReadOptions read = TradeListReadOptionsOf(ParseSimOptions(arguments));
    EXPECT_EQ(read.Column, "3") << c.Why;
    EXPECT_EQ(read.NetColumns, c.Net) << c.Why;
    EXPECT_EQ(read.SizeColumn, c.Size) << c.Why;
    EXPECT_EQ(read.RowsWhere, c.Rows) << c.Why;
    EXPECT_EQ(read.DecimalMark, c.Mark) << c.Why;
  }
}

// A fault in how an option names its columns is found while parsing, before a list is read, and
// the message quotes the value as it was written.
TEST(SimOptions, HowToReadTheTradeListRefusesWhatNamesNoColumn) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Message;
  };
  // A name of blanks alone counts as empty, as in "a+ +b" or in the middle value of "buy, ,sell".
  const TCase cases[] = {
      // Each one only beside a list.
      {{"--net", "Swap"}, "--net needs --trade-list"},
      {{"--size-column", "Volume"}, "--size-column needs --trade-list"},
      {{"--rows-where", "Type=buy"}, "--rows-where needs --trade-list"},
      {{"--decimal-comma"}, "--decimal-comma needs --trade-list"},
      // A column name that is empty would match no header, or the wrong one.
      {{"--net", ""}, "--net takes column names joined by '+', not ''"},
      {{"--net", "Commission+"}, "--net takes column names joined by '+', not 'Commission+'"},
      {{"--net", "+Swap"}, "--net takes column names joined by '+', not '+Swap'"},
      {{"--net", "a++b"}, "--net takes column names joined by '+', not 'a++b'"},
      {{"--net", "a+ +b"}, "--net takes column names joined by '+', not 'a+ +b'"},
      {{"--net", "Swap+Swap"}, "--net names the column 'Swap' twice"},
      {{"--size-column="}, "--size-column needs a column name or number"},
      {{"--rows-where", "Type"}, "--rows-where takes COLUMN=VALUE[,VALUE...], not 'Type'"},
      {{"--rows-where", "=buy"}, "--rows-where needs a column before '=' in '=buy'"},
      {{"--rows-where", "Type="}, "--rows-where needs values after '=', none of them empty, not 'Type='"},
      {{"--rows-where", "Type=buy,"}, "--rows-where needs values after '=', none of them empty, not 'Type=buy,'"},
      {{"--rows-where", "Type=buy, ,sell"},
       "--rows-where needs values after '=', none of them empty, not 'Type=buy, ,sell'"},
      // Two marks leave the amounts as open as none.
      {{"--decimal-point", "--decimal-comma"}, "--decimal-point and --decimal-comma cannot both be given"},
      {{"--decimal-comma", "--decimal-point"}, "--decimal-point and --decimal-comma cannot both be given"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> arguments = c.Arguments;
    // The cases that miss a list must go without one; the others get one in front, so that they
    // are refused for the fault they are about and not for want of a list.
    if (c.Message.find("needs --trade-list") == std::string::npos) arguments.insert(arguments.begin(), {"--trade-list", "t.csv"});
    try {
      static_cast<void>(ParseSimOptions(arguments));
      ADD_FAILURE() << c.Message;
    } catch (const EUsageError& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
}

// The arguments that give `row` its sample value, after the option it needs.
// --max-ruin and the options it needs search the risk, which --risk would
// set.
bool SearchesRisk(const TSimOption& row) { return row.Name == "max-ruin" || row.Needs == "max-ruin"; }

// Builds a call that should be accepted, in a fixed order: the option that `row` needs, then
// percent sizing, then the risk, and `row` itself last. The callers count on that end, where the
// last argument, or the last two if the option takes a value, belong to `row`. Only one level of
// needs is followed, so a needed option must be able to stand without a further one.
std::vector<std::string> WithSample(const TSimOption& row) {
  std::vector<std::string> arguments;
  if (!row.Needs.empty()) {
    for (const TSimOption& needed : SimOptionTable()) {
      // A needed option is added with its sample, so it has to be one that takes a value.
      if (needed.Name == row.Needs) arguments = {"--" + std::string(needed.Name), std::string(needed.Sample)};
    }
  }
  // An option of percent sizing comes with it, and with the risk it needs.
  if (row.NeedsPercent) arguments.insert(arguments.end(), {"--sizing", "percent"});
  // Percent sizing is refused without a risk, so a fixed one is added, except where `row` is
  // --risk itself or belongs to the search for the risk, which would clash with it.
  if (row.NeedsPercent && row.Name != "risk" && !SearchesRisk(row)) arguments.insert(arguments.end(), {"--risk", "1"});
  arguments.push_back("--" + std::string(row.Name));
  // The sample in the table must be a value the parser takes, since the tests below expect these
  // calls to parse.
  if (row.Kind != TOptionValueKind::vkNone) arguments.emplace_back(row.Sample);
  return arguments;
}

// An option that is accepted but stores nothing is a fault of its row: every
// option changes the options parsed without it, in both of its forms.
TEST(SimOptions, EveryOptionChangesWhatTheCallDoes) {
  // For each row three calls are compared: without the option, with it as two arguments, and with
  // it as one. A new row comes under this test by being in the table.
  for (const TSimOption& row : SimOptionTable()) {
    std::vector<std::string> arguments = WithSample(row);
    // Cuts `row` off the end again, one argument for a flag and two for an option with a value,
    // and leaves whatever it needs in place.
    const std::vector<std::string> without(arguments.begin(),
                                           arguments.end() - (row.Kind == TOptionValueKind::vkNone ? 1 : 2));
    const TSimOptions options = ParseSimOptions(arguments);
    // --sizing percent without --risk or --max-ruin is refused: either is
    // acted on there.
    if (row.Name != "risk" && row.Name != "max-ruin") {
      // The sample must differ from the default, or an option that works would look as if it
      // changed nothing.
      EXPECT_FALSE(options == ParseSimOptions(without)) << "--" << row.Name << " changes nothing";
    }
    if (row.Kind != TOptionValueKind::vkNone) {
      // Turns the two arguments into one. From "--name", "v" the last becomes "--name=v", and then
      // the bare "--name" before it is erased. The order matters, because the value is read from
      // the last place before it is overwritten.
      arguments.back() = "--" + std::string(row.Name) + "=" + arguments.back();
      arguments.erase(arguments.end() - 2);
      EXPECT_TRUE(ParseSimOptions(arguments) == options) << "--" << row.Name << "=VALUE as --" << row.Name << " VALUE";
    }
  }
}

// An option that stores what another one stores is lost beside it: what
// each of two options sets survives the other, in either order, where the
// two may be given together at all.
TEST(SimOptions, NoTwoOptionsSetTheSameThing) {
  // --progress and --no-progress are one setting, the later one winning.
  const auto oneSetting = [](std::string_view a, std::string_view b) {
    // The names in the table have no leading dashes, so they are compared without them.
    return (a == "progress" && b == "no-progress") || (a == "no-progress" && b == "progress");
  };
  // Both loops go over the whole table, so each pair comes up in both orders and a loss is seen
  // whichever option is given last.
  for (const TSimOption& first : SimOptionTable()) {
    for (const TSimOption& second : SimOptionTable()) {
      // The second brings along the option it needs, with the same value.
      if (&first == &second || oneSetting(first.Name, second.Name) || second.Needs == first.Name) continue;
      // An option of percent sizing brings --sizing percent and --risk.
      if (second.NeedsPercent && (first.Name == "sizing" || first.Name == "risk")) continue;
      // The second option goes to the end with what it needs, so anything it overwrites belongs to
      // the first.
      std::vector<std::string> both = WithSample(first);
      const std::vector<std::string> secondAlone = WithSample(second);
      both.insert(both.end(), secondAlone.begin(), secondAlone.end());
      // Declared before the try block because the comparison after it still needs the options.
      TSimOptions options;
      try {
        options = ParseSimOptions(both);
      } catch (const EUsageError&) {
        // A pair that is refused cannot lose anything silently, so it is passed over.
        continue;  // such as --avg-profit beside --trade-list
      }
      // If both together give the same options as the second alone, nothing is left of the first.
      EXPECT_FALSE(options == ParseSimOptions(secondAlone))
          << "--" << second.Name << " undoes --" << first.Name;
    }
  }
}

// What comes after --help or --version is not looked at: the same --bogus is refused in
// UsageErrors below. What came before, such as --deposit 1, does not stop them either.
TEST(SimOptions, HelpAndVersionEndTheParsing) {
  EXPECT_EQ(ParseSimOptions({"--deposit", "1", "--help", "--bogus"}).Action, TSimAction::saHelp);
  EXPECT_EQ(ParseSimOptions({"--version", "--bogus"}).Action, TSimAction::saVersion);
}

// Only the kind of the exception is checked here, not its message.
TEST(SimOptions, UsageErrors) {
  // Among the forms refused are a flag with a value, even an empty one as in "--dry-run=", names
  // in other letter case such as "Simple", and seeds with a sign, a blank or a hexadecimal prefix.
  // 4294967296 is 2^32, one above the largest seed.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},          {"--deposit"},        {"deposit=1"},       {"-d"},
      {"--"},               {"--json=yes"},       {"--dry-run="},      {"--sizing", "Simple"},
      {"--sizing="},        {"--seed", "-1"},     {"--seed", "+1"},    {"--seed", "4294967296"},
      {"--seed", " 1"},     {"--seed", "0x10"},   {"--seed="},         {"--decimal-separator", ""},
      {"--decimal-separator", ".."}, {"--runs", "1", "extra"},
      {"--details=yes"},    {"--runs-csv"},       {"--runs-csv="},     {"--ruin-curve", ""},
      {"--runs-csv=out.csv", "--ruin-curve", "./out.csv"},
  };
  // The first argument labels a failure, so no entry may be empty. Several entries share one, such
  // as --seed, so the label tells the option but not which of its values was accepted.
  for (const auto& arguments : bad) {
    EXPECT_THROW(static_cast<void>(ParseSimOptions(arguments)), EUsageError) << arguments.front();
  }
}

}  // namespace
}  // namespace quorvan

namespace quorvan {
namespace {

// --risk takes what a person writes as a plain decimal percent, and nothing
// that a reader of numbers would also take.
TEST(SimOptions, RiskTakesPlainDecimalsAboveZeroUpToAHundred) {
  // Each text is paired with the double it must give, and the two are compared without a
  // tolerance.
  const std::pair<const char*, double> accepted[] = {
      {"1", 1.0},         // a whole percent
      {"0.5", 0.5},       // a decimal below one
      {"2.25", 2.25},     // two decimals
      {"100", 100.0},     // everything, the upper end included
      {"100.000", 100.0}, // trailing zeros are still 100
      {"007.5", 7.5},     // leading zeros are digits too
      {"0.0001", 0.0001}, // a tiny risk is still above 0
  };
  for (const auto& [text, value] : accepted) {
    const TSimOptions options = ParseSimOptions({"--sizing", "percent", "--risk", text});
    EXPECT_TRUE(options.PercentSizing) << text;
    EXPECT_EQ(options.RiskPercent, value) << text;
  }
  // A general conversion such as strtod would take several of these, among them "1e1", " 1",
  // "0x1", "inf" and "nan", so the characters have to be checked as well. The value just above 100
  // shows that the upper bound cannot be tested on the converted number alone, since that is
  // exactly 100.
  const char* refused[] = {
      "0",          // risks nothing
      "0.000",      // still 0
      "100.0001",   // more than everything
      "100.0000000000000000001",  // above 100 though its nearest double is 100
      "1e1",        // an exponent
      " 1",         // a blank
      "1 ",         // a blank after
      "+1",         // a sign
      "-1",         // a negative risk
      ".5",         // no digit before the point
      "5.",         // no digit after it
      "0x1",        // hexadecimal
      "inf",        // not a number at all
      "nan",
      "1,5",        // a decimal comma
      "1.2.3",      // two points
      "",           // nothing
      "１",         // a digit that is not ASCII
  };
  for (const char* text : refused) {
    try {
      static_cast<void>(ParseSimOptions({"--sizing", "percent", "--risk", text}));
      ADD_FAILURE() << "'" << text << "' accepted";
    } catch (const EUsageError& error) {
      // The message gives the text back unchanged between quotes, so that a blank or an empty
      // value can be seen.
      EXPECT_EQ(error.Message(), "--risk takes a plain decimal above 0 and at most 100, such as 0.5 or 2.25, not '" +
                                     std::string(text) + "'");
    }
  }
}

// Goes from the options as stored, through the unit of risk that RunRulesOf works out from a list,
// to calls without a list.
TEST(SimOptions, PercentSizingOptions) {
  const TSimOptions options = ParseSimOptions({"--trade-list", "t.csv", "--sizing", "percent", "--risk=0.75",
                                               "--risk-from", "deposit", "--risk-unit", "12.5", "--lot-step", "0.01",
                                               "--max-lots", "3"});
  EXPECT_TRUE(options.PercentSizing);
  // Percent sizing is a flag of its own and not one of the sizing modes, so the mode stays at none
  // beside it.
  EXPECT_EQ(options.Sizing, TSizingMode::smNone);
  EXPECT_EQ(options.RiskBase, TRiskBase::rbDeposit);
  // The unit is kept as text because turning it into ticks needs the decimals of the list, which
  // the parser does not know.
  EXPECT_EQ(options.RiskUnit, "12.5");
  // The step is stored as how many make up one lot: 1 / 0.01 = 100.
  EXPECT_EQ(options.StepsPerLot, 100);
  // A bound on the steps takes both --lot-step and --max-lots, as the next call with only the
  // first shows.
  EXPECT_TRUE(PercentStepsBound(options));
  EXPECT_FALSE(PercentStepsBound(ParseSimOptions({"--sizing", "percent", "--risk=1", "--lot-step", "1"})))
      << "without --max-lots the steps are not bounded";
  for (const auto& [text, steps] : {std::pair{"1", 1}, {"0.1", 10}, {"0.01", 100}, {"0.001", 1000}}) {
    EXPECT_EQ(ParseSimOptions({"--sizing", "percent", "--risk=1", "--lot-step", text}).StepsPerLot, steps) << text;
  }
  // A later --sizing wins, as for the modes.
  EXPECT_FALSE(ParseSimOptions({"--sizing", "percent", "--sizing", "simple"}).PercentSizing);

  // With 2 decimals these ticks stand for 2.50, -12.50, 5.00 and -4.00, so the largest loss is
  // 12.50, or 1250 ticks.
  const TTradeList list{{250, -1250, 500, -400}, 2};
  // Adds the given options to a valid percent call and returns the risk by value, since the rules
  // it is taken from end with the lambda. value() throws if the rules hold no percent risk, so a
  // missing one cannot pass unnoticed.
  const auto rulesOf = [&list](const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--trade-list", "t.csv", "--sizing", "percent", "--risk", "1.5"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunRulesOf(ParseSimOptions(all), std::make_shared<const TTradeList>(list)).PercentRisk.value();
  };
  EXPECT_EQ(rulesOf({}).Unit, 1250.0) << "the largest loss, in ticks";
  EXPECT_EQ(rulesOf({}).Percent, 1.5);
  EXPECT_EQ(rulesOf({}).Base, TRiskBase::rbBalance);
  EXPECT_FALSE(rulesOf({}).StepsPerLot);
  // An amount becomes ticks by the list's 2 decimals: 20 x 100 = 2000, and 0.05 x 100 = 5 in the
  // next line.
  EXPECT_EQ(rulesOf({"--risk-unit", "20"}).Unit, 2000.0);
  EXPECT_EQ(rulesOf({"--risk-unit", "0.05"}).Unit, 5.0);
  EXPECT_EQ(rulesOf({"--units", "r"}).Unit, 100.0) << "one currency unit";
  EXPECT_FALSE(rulesOf({}).MaxSteps) << "set by the call from the converted Max # of lots";
  // Without percent sizing the rules carry no percent risk at all, rather than one of zero.
  EXPECT_FALSE(RunRulesOf(ParseSimOptions({}), nullptr).PercentRisk);
  // The two outcomes take Avg loss as their unit.
  EXPECT_EQ(RunRulesOf(ParseSimOptions({"--sizing", "percent", "--risk", "2"}), nullptr).PercentRisk->Unit, 0.0);
  // A swept risk starts from the sweep's first value.
  EXPECT_EQ(RunRulesOf(ParseSimOptions({"--sizing", "percent", "--sweep", "risk=0.5:1:0.25"}), nullptr)
                .PercentRisk->Percent,
            0.5);
}

// Covers options that need percent sizing, options that percent sizing leaves no use for, and
// values outside the forms taken.
TEST(SimOptions, PercentSizingConflictsAreUsageErrors) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Message;
  };
  // The last --sizing counts: with "all" after "percent" the call is no longer percent sizing, so
  // --risk is what gets refused. The lot step is matched as written, so ".01" is refused though it
  // equals 0.01. The sweep 1:2:0.3 gives 1, 1.3, 1.6 and 1.9 and then passes 2, so it is refused
  // instead of stopping short.
  const TCase cases[] = {
      {{"--risk", "1"}, "--risk needs --sizing percent"},
      {{"--sizing", "simple", "--risk", "1"}, "--risk needs --sizing percent"},
      {{"--sizing", "percent"}, "--sizing percent needs --risk R, the percent each trade risks, or --sweep risk="},
      {{"--risk-from", "deposit"}, "--risk-from needs --sizing percent"},
      {{"--sizing", "percent", "--risk=1", "--risk-from", "peak"}, "--risk-from takes balance or deposit, not 'peak'"},
      {{"--lot-step", "0.01"}, "--lot-step needs --sizing percent"},
      {{"--sizing", "percent", "--risk=1", "--lot-step", "0.05"}, "--lot-step takes 1, 0.1, 0.01 or 0.001, not '0.05'"},
      {{"--sizing", "percent", "--risk=1", "--lot-step", ".01"}, "--lot-step takes 1, 0.1, 0.01 or 0.001, not '.01'"},
      {{"--sizing", "percent", "--risk=1", "--risk-unit", "5"}, "--risk-unit needs --trade-list"},
      {{"--sizing", "percent", "--risk=1", "--units", "r"}, "--units needs --trade-list"},
      {{"--trade-list", "t.csv", "--risk-unit", "5"}, "--risk-unit needs --sizing percent"},
      {{"--trade-list", "t.csv", "--sizing", "percent", "--risk=1", "--units", "R"}, "--units takes r, not 'R'"},
      {{"--trade-list", "t.csv", "--sizing", "percent", "--risk=1", "--risk-unit", "0"},
       "--risk-unit takes an amount above 0 in plain decimals, such as 25 or 12.5, not '0'"},
      {{"--trade-list", "t.csv", "--sizing", "percent", "--risk=1", "--risk-unit", "-5"},
       "--risk-unit takes an amount above 0 in plain decimals, such as 25 or 12.5, not '-5'"},
      {{"--trade-list", "t.csv", "--sizing", "percent", "--risk=1", "--risk-unit", "5", "--units", "r"},
       "--risk-unit and --units r cannot both be given: with --units r the unit is 1"},
      {{"--sizing", "percent", "--risk=1", "--per-lot", "500"},
       "--per-lot is not used with --sizing percent: each trade risks R percent, not lots by the balance"},
      {{"--sizing", "percent", "--risk=1", "--sweep", "switch=1000,2000"},
       "--switch is not used with --sizing percent: each trade risks R percent, not lots by the balance"},
      {{"--sizing", "percent", "--risk=1", "--max-lots", "5"}, "--max-lots bounds percent sizing only with --lot-step"},
      {{"--sweep", "risk=1,2"}, "--sweep risk= needs --sizing percent"},
      {{"--sizing", "percent", "--risk=1", "--sweep", "risk=1,2"}, "--risk and --sweep risk= both set the risk"},
      {{"--sizing", "all", "--sizing", "percent", "--risk=1"},
       "--sizing percent is not one of the modes a sizing sweep plays"},
      {{"--sizing", "percent", "--sizing", "all", "--risk=1"}, "--risk needs --sizing percent"},
      {{"--sizing", "percent", "--sweep", "risk=1:2:0.3"},
       "--sweep risk=1:2:0.3 does not reach 2 from 1 in whole steps of 0.3"},
      {{"--sizing", "Percent"}, "--sizing takes none, simple, automatic, percent or all, not 'Percent'"},
  };
  for (const TCase& c : cases) {
    try {
      static_cast<void>(ParseSimOptions(c.Arguments));
      ADD_FAILURE() << c.Message;
    } catch (const EUsageError& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
  }
}

// The unit against the list it sizes: no finer than its ticks, and a list
// without a loss has none of its own.
TEST(SimOptions, TheRiskUnitMustFitTheList) {
  // 2.345 would be 234.5 ticks in a list with 2 decimals, and a unit must be whole ticks. The
  // parser accepts it, because the decimals are known only once RunRulesOf has the list.
  const TSimOptions options =
      ParseSimOptions({"--trade-list", "t.csv", "--sizing", "percent", "--risk", "1", "--risk-unit", "2.345"});
  const auto twoDecimals = std::make_shared<const TTradeList>(TTradeList{{100, -50}, 2});
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
  // exception; a call that throws nothing fails there.
  EXPECT_THROW(
      {
        try {
          static_cast<void>(RunRulesOf(options, twoDecimals));
        } catch (const EUsageError& error) {
          EXPECT_EQ(error.Message(), "--risk-unit 2.345 has more decimals than the trade list's amounts, which have 2");
          throw;
        }
      },
      EUsageError);
  // The entry of 0 is not a loss, so no trade in this list can give a unit.
  const auto noLoss = std::make_shared<const TTradeList>(TTradeList{{100, 0, 30}, 0});
  // The file name in the message comes from the options, as the list itself holds only amounts and
  // decimals.
  try {
    static_cast<void>(RunRulesOf(ParseSimOptions({"--trade-list", "t.csv", "--sizing", "percent", "--risk", "1"}),
                                 noLoss));
    ADD_FAILURE() << "a list without a loss has no unit";
  } catch (const EUsageError& error) {
    EXPECT_EQ(error.Message(), "the trade list 't.csv' has no loss to size a risk by: give --risk-unit AMOUNT, what "
                               "one lot loses at 1R, or --units r");
  }
  // The same list is fine once a unit is given. With 0 decimals one tick is one currency unit, so
  // 3 stays 3.
  EXPECT_EQ(RunRulesOf(ParseSimOptions({"--trade-list", "t.csv", "--sizing", "percent", "--risk", "1", "--risk-unit",
                                        "3"}),
                       noLoss)
                .PercentRisk->Unit,
            3.0);
}

}  // namespace
}  // namespace quorvan
