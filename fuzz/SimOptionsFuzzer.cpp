// quorvan-sim's option parser on arbitrary argument vectors (the input split
// at its NUL bytes, which no real argument can hold). Every vector gives
// either a usage error, whose line on standard error stays one printable
// line, or an option set that quorvan-sim can act on: texts only for the ten
// input fields, each taken unchanged from the command line, a known sizing
// mode, named output files that differ from each other and from the files
// the call reads, a sweep that can run, a trade list without the inputs it
// replaces, and the same set on a second parse.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/ErrorLine.h"
#include "cli/SimOptions.h"
#include "fuzz/FuzzCheck.h"
#include "inputs/InputTable.h"

namespace quorvan::fuzz {
namespace {

std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  if (size == 0) return arguments;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(current);
  return arguments;
}

bool Given(const std::vector<std::string>& arguments, const std::string& argument) {
  return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

const TInput* InputFor(TControl field) {
  const auto found =
      std::find_if(kInputs.begin(), kInputs.end(), [field](const TInput& input) { return input.Control == field; });
  return found == kInputs.end() ? nullptr : &*found;
}

bool IsOnePrintableLine(const std::string& line) {
  return !line.empty() && line.back() == '\n' &&
         std::none_of(line.begin(), line.end() - 1, [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

// A sweep that quorvan-sim can run: at most two options, each a known input
// or the sizing with a mode per value, no more than kMaxSweepPoints points,
// and none of the files of a single call.
void CheckSweeps(const TSimOptions& options) {
  Require(options.Sweeps.size() <= 2, "at most two swept options");
  std::size_t points = 1;
  for (const TSweepAxis& axis : options.Sweeps) {
    Require(!axis.Values.empty(), "a swept option has values", axis.Name);
    Require(axis.Field ? axis.Modes.empty() : axis.Modes.size() == axis.Values.size(),
            "a sizing sweep has a mode per value", axis.Name);
    if (axis.Field) Require(InputFor(*axis.Field) != nullptr, "a sweep sets one of the ten inputs", axis.Name);
    points *= axis.Values.size();
  }
  Require(points <= kMaxSweepPoints, "no more points than a sweep may have");
  for (const TSimOption& row : SimOptionTable()) {
    Require(!options.IsSweep() || !row.SingleCallOnly || !(options.*row.File), "no runs files with a sweep", row.Name);
  }
  Require(!options.Jobs || (*options.Jobs >= 1 && *options.Jobs <= 1024), "a job count from 1 to 1024");
}

void CheckRunOptions(const TSimOptions& options, const std::vector<std::string>& arguments) {
  for (const auto& [field, text] : options.FieldTexts) {
    const TInput* input = InputFor(field);
    Require(input != nullptr, "field texts only for the ten input fields");
    Require(Given(arguments, text) || Given(arguments, "--" + std::string(input->OptionName) + "=" + text),
            "a field text is taken unchanged", text);
  }
  Require(SizingName(options.Sizing) != "" &&
              ParseSimOptions({"--sizing", std::string(SizingName(options.Sizing))}).Sizing == options.Sizing,
          "a known sizing mode");
  Require(!options.RunsCsvFile || !options.RunsCsvFile->empty(), "a named runs file");
  Require(!options.TradeListFile || !options.TradeListFile->empty(), "a named trade list");
  Require(options.TradeListFile || (!options.Column && options.NetColumns.empty() && !options.SizeColumn &&
                                    !options.RowsWhere && !options.TradeListDecimalMark && options.Block == 1 &&
                                    !options.DrawDays && !options.DateColumn && !options.TradeListDateOrder),
          "how to read a list and --block with a list only");
  const auto nonEmpty = [](const std::string& name) { return !name.empty(); };
  Require(std::all_of(options.NetColumns.begin(), options.NetColumns.end(), nonEmpty) &&
              (!options.SizeColumn || !options.SizeColumn->empty()),
          "named --net and --size-column columns");
  Require(!options.RowsWhere || (!options.RowsWhere->Column.empty() && !options.RowsWhere->Values.empty() &&
                                 std::all_of(options.RowsWhere->Values.begin(), options.RowsWhere->Values.end(),
                                             nonEmpty)),
          "--rows-where with a column and values");
  const std::vector<std::int32_t>& goals = options.Challenge.Goals;
  Require(options.Block >= 1 && std::all_of(goals.begin(), goals.end(), [](std::int32_t goal) { return goal >= 1; }),
          "a block and goals of 1 or more");
  if (options.TradeListFile) {
    const auto twoOutcomeInput = [](TControl field) {
      return field == TControl::AvgProfitEdit || field == TControl::AvgLossEdit || field == TControl::PercWinsEdit;
    };
    for (const auto& [field, text] : options.FieldTexts) {
      Require(!twoOutcomeInput(field), "no input of the two outcomes beside a trade list");
    }
    for (const TSweepAxis& axis : options.Sweeps) {
      Require(!axis.Field || !twoOutcomeInput(*axis.Field), "no sweep of the two outcomes beside a trade list");
    }
  }
  Require(!options.RuinCurveFile || !options.RuinCurveFile->empty(), "a named ruin curve file");
  // The parser compares the files themselves; a shared spelling is the least
  // it must catch.
  const std::vector<TOutputFileOption> written = OutputFiles(options);
  for (std::size_t i = 0; i < written.size(); ++i) {
    Require(!written[i].File.empty(), "a named output file", written[i].Option);
    for (std::size_t j = i + 1; j < written.size(); ++j) {
      Require(written[i].File.lexically_normal() != written[j].File.lexically_normal(), "the output files differ");
    }
    for (const TSimOption& row : SimOptionTable()) {
      if (row.Kind == TOptionValueKind::vkFileRead && options.*row.File) {
        Require(written[i].File.lexically_normal() != (options.*row.File)->lexically_normal(),
                "no output file over a file the call reads");
      }
    }
  }
  CheckSweeps(options);
}

}  // namespace
}  // namespace quorvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvan;
  using namespace quorvan::fuzz;
  const std::vector<std::string> arguments = Arguments(data, size);
  TSimOptions options;
  try {
    options = ParseSimOptions(arguments);
  } catch (const EUsageError& error) {
    Require(!error.Message().empty(), "a usage error says what is wrong");
    Require(IsOnePrintableLine(PrintableLine("quorvan-sim: " + error.Message())),
            "a usage error is one printable line", error.Message());
    return 0;
  }

  switch (options.Action) {
    case TSimAction::saHelp:
      Require(Given(arguments, "--help"), "--help only when asked for");
      break;
    case TSimAction::saVersion:
      Require(Given(arguments, "--version"), "--version only when asked for");
      break;
    case TSimAction::saRun:
      CheckRunOptions(options, arguments);
      break;
  }
  Require(ParseSimOptions(arguments) == options, "the same arguments give the same options");
  return 0;
}
