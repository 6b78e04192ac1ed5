// Every #include of the sources against the layers in the README's layout
// section: a folder includes only itself and the folders its row names, so a
// lower folder never reaches up into a higher one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvan {
namespace {

const std::filesystem::path kRoot = QUORVAN_SOURCE_DIR;

// The last cell of a table row. The names keep the form they have there, such as simulation/,
// since they are matched as plain prefixes of paths.
struct TLayer {
  // Empty with AnyFolder: the row says "any folder".
  std::set<std::string> MayInclude;
  bool AnyFolder = false;
};

// Pairs the backticks from left to right; an empty pair is skipped, and a last one without a
// partner ends the search.
std::vector<std::string> BacktickedNames(const std::string& cell) {
  std::vector<std::string> names;
  std::size_t open = cell.find('`');
  while (open != std::string::npos) {
    const std::size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    if (close > open + 1) names.push_back(cell.substr(open + 1, close - open - 1));
    open = cell.find('`', close + 1);
  }
  return names;
}

// Each closing bar also opens the next cell, so start moves onto end and not past it: "| a | b |"
// gives " a " and " b ", blanks kept. Text behind the last bar is dropped.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::size_t start = row.find('|');
  while (start != std::string::npos) {
    const std::size_t end = row.find('|', start + 1);
    if (end == std::string::npos) break;
    cells.push_back(row.substr(start + 1, end - start - 1));
    start = end;
  }
  return cells;
}

// The table whose header has a "May include" column: folder -> its layer.
std::map<std::string, TLayer> ReadmeLayers() {
  std::ifstream readme(kRoot / "README.md");
  std::map<std::string, TLayer> layers;
  std::string line;
  bool inTable = false;
  while (std::getline(readme, line)) {
    if (!inTable) {
      inTable = line.starts_with("|") && line.find("May include") != std::string::npos;
      continue;
    }
    // The first line without a leading bar ends the table, so later tables in the README are not
    // read.
    if (!line.starts_with("|")) break;
    const std::vector<std::string> cells = Cells(line);
    // Passes over the separator row under the header.
    if (cells.size() < 3 || cells[0].find("---") != std::string::npos) continue;
    TLayer layer;
    // The permissions come from the last cell, so that column has to stay the last one.
    layer.AnyFolder = cells.back().find("any folder") != std::string::npos;
    for (const std::string& name : BacktickedNames(cells.back())) layer.MayInclude.insert(name);
    // A first cell may name several folders; each gets a copy of the same layer.
    for (const std::string& folder : BacktickedNames(cells[0])) layers[folder] = layer;
  }
  return layers;
}

// The longest folder of the table that `path` lies in.
std::optional<std::string> FolderOf(const std::string& path, const std::map<std::string, TLayer>& layers) {
  std::optional<std::string> best;
  for (const auto& [folder, layer] : layers) {
    // The longest match wins, so a row for a nested folder overrides the row of its parent,
    // whatever the order in the map.
    if (path.starts_with(folder) && (!best || folder.size() > best->size())) best = folder;
  }
  return best;
}

bool IsSource(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".h" || extension == ".cpp";
}

std::vector<std::string> SourceFiles() {
  std::vector<std::string> files;
  for (auto entry = std::filesystem::recursive_directory_iterator(kRoot);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().filename().string();
    if (entry->is_directory() && (name.starts_with(".") || name == "build")) {
      // Tells the iterator not to enter the folder, which has to happen before the loop's ++entry
      // would descend into it.
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file() && IsSource(entry->path())) {
      // Relative to the root and with forward slashes on every platform, the form that the
      // README's folders and the include paths share.
      files.push_back(entry->path().lexically_relative(kRoot).generic_string());
    }
  }
  // The order of a directory walk is unspecified; sorted, the failures come out in the same order
  // everywhere.
  std::sort(files.begin(), files.end());
  return files;
}

// The path of `#include "folder/file"`, or nothing for any other line.
std::optional<std::string> QuotedInclude(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  at = line.find_first_not_of(" \t", at + 7);
  // Turns away the angle bracket of a system header, and also a longer directive such as
  // include_next, whose next character is an underscore.
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  const std::size_t close = line.find('"', at + 1);
  if (close == std::string::npos) return std::nullopt;
  std::string path = line.substr(at + 1, close - at - 1);
  // A bare file name carries no folder to look up in the table.
  if (path.find('/') == std::string::npos) return std::nullopt;
  return path;
}

std::vector<std::string> ProjectIncludes(const std::string& file) {
  std::ifstream source(kRoot / file);
  std::vector<std::string> includes;
  std::string line;
  while (std::getline(source, line)) {
    if (std::optional<std::string> include = QuotedInclude(line)) includes.push_back(std::move(*include));
  }
  return includes;
}

TEST(Layers, TheReadmeNamesTheLayersFromTheCoreUp) {
  const std::map<std::string, TLayer> layers = ReadmeLayers();
  ASSERT_TRUE(layers.contains("simulation/")) << "no layer table found in README.md";
  EXPECT_TRUE(layers.at("simulation/").MayInclude.empty()) << "the core includes no other folder";
  for (const auto& [folder, layer] : layers) {
    for (const std::string& lower : layer.MayInclude) {
      EXPECT_TRUE(layers.contains(lower)) << folder << " names " << lower << ", which has no row";
      // The expectation above does not stop the test, and at() would throw for a folder without a
      // row.
      if (layers.contains(lower)) {
        // A row that may include any folder counts as including this one too, so no row may name
        // it. A row that names its own folder fails here as well.
        EXPECT_FALSE(layers.at(lower).AnyFolder || layers.at(lower).MayInclude.contains(folder))
            << folder << " and " << lower << " include each other";
      }
    }
  }
}

TEST(Layers, NoFolderIncludesAFolderAboveIt) {
  const std::map<std::string, TLayer> layers = ReadmeLayers();
  ASSERT_FALSE(layers.empty()) << "no layer table found in README.md";
  for (const std::string& file : SourceFiles()) {
    const std::optional<std::string> folder = FolderOf(file, layers);
    // A new source folder therefore needs a row in the README before this test passes.
    if (!folder) {
      ADD_FAILURE() << file << " lies in a folder that the README's layer table does not place";
      continue;
    }
    const TLayer& layer = layers.at(*folder);
    if (layer.AnyFolder) continue;
    for (const std::string& include : ProjectIncludes(file)) {
      const std::optional<std::string> included = FolderOf(include, layers);
      if (included == folder) continue;
      // A path that matches no row leaves included empty and fails too, so quoted includes have to
      // be written from the source root.
      EXPECT_TRUE(included && layer.MayInclude.contains(*included))
          << file << " includes " << include << ", outside the folders " << *folder << " may use";
    }
  }
}

}  // namespace
}  // namespace quorvan
