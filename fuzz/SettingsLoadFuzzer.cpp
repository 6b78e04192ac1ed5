// TSettingsFile::LoadIntoFields on arbitrary bytes written to a file. Whatever
// the file holds, the load ends, sets only the seven stored fields, and each
// of them either keeps the window's default or holds one token: 1 to 79
// bytes taken from the file's content (carriage returns dropped, nothing from
// the first Ctrl-Z on), without white space, NUL or Ctrl-Z.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "settings/SettingsFile.h"
#include "inputs/TextFieldStore.h"

namespace quorvan::fuzz {
namespace {

constexpr std::size_t kMaxTokenLength = 79;

// One file for the whole process, removed when it ends. It is rewritten for
// every input, so it lives in memory where the system offers that.
const std::filesystem::path& ScratchFile() {
  static const std::filesystem::path file = [] {
    std::error_code error;
    const std::filesystem::path directory =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (directory / "quorvan-settings-fuzz-XXXXXX").string();
    const int descriptor = ::mkstemp(pattern.data());
    Require(descriptor >= 0, "a scratch file can be made", pattern);
    ::close(descriptor);
    std::atexit([] { std::filesystem::remove(ScratchFile()); });
    return std::filesystem::path(pattern);
  }();
  return file;
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  Require(stream != nullptr, "the scratch file can be written", file.string());
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stream);
  Require(std::fclose(stream) == 0 && written == bytes.size(), "the scratch file can be written", file.string());
}

// What the loader reads tokens from: no carriage return, nothing from the
// first Ctrl-Z on.
std::string ReadableContent(const std::string& bytes) {
  std::string content = bytes.substr(0, bytes.find('\x1a'));
  std::erase(content, '\r');
  return content;
}

bool IsTokenByte(char c) {
  return c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != '\0' && c != '\x1a';
}

// Every other control with a text: the load leaves them alone.
constexpr std::array kNotStored = {
    TControl::MainForm,       TControl::PerLotEdit,  TControl::SwitchEdit, TControl::MaxLotsEdit,
    TControl::StartButton,    TControl::RiskOfRuinEdit, TControl::BalanceEdit, TControl::ReturnEdit,
    TControl::ProfitPerTradeEdit,
};

}  // namespace
}  // namespace quorvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvan;
  using namespace quorvan::fuzz;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteFile(ScratchFile(), bytes);

  const TTextFieldStore defaults;
  TTextFieldStore fields;
  TSettingsFile(ScratchFile()).LoadIntoFields(fields);

  const std::string content = ReadableContent(bytes);
  for (const TControl field : TSettingsFile::kFields) {
    const std::string text = fields.GetText(field);
    if (text == defaults.GetText(field)) continue;
    Require(!text.empty() && text.size() <= kMaxTokenLength, "a loaded field holds 1 to 79 bytes", text);
    Require(std::all_of(text.begin(), text.end(), IsTokenByte), "a loaded field holds no white space, NUL or Ctrl-Z",
            text);
    Require(content.find(text) != std::string::npos, "a loaded field comes from the file", text);
  }
  for (const TControl other : kNotStored) {
    Require(fields.GetText(other) == defaults.GetText(other), "only the seven stored fields change");
  }
  return 0;
}
