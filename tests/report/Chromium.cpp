/*
 * Starts a headless Chromium process on a saved page and reads values out of the DOM it prints.
 * RenderInChromium runs first; its Dom text is then passed to RootAttribute or TextAfter, which
 * find their place by plain text search rather than by parsing HTML. Both pass what they cut out
 * through Decoded, so a caller compares ordinary characters, not references.
 */
#include "tests/report/Chromium.h"

#include <unistd.h>

#include <chrono>
#include <vector>

#include "tests/cli/ChildProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace quorvan::testing {
namespace {

// The characters a serialised DOM writes as references, back to themselves.
std::string Decoded(std::string_view text) {
  // One pass from left to right, so decoded text is never decoded again: "&amp;lt;" gives "&lt;",
  // not "<". A reference missing from this table stays as it is written.
  static constexpr std::pair<std::string_view, std::string_view> kReferences[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\u00a0"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [reference, character] : kReferences) {
      if (text.substr(i, reference.size()) == reference) {
        out += character;
        i += reference.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace

TRenderedPage RenderInChromium(const std::filesystem::path& page) {
  // Declared before the run so that the profile directory is there for as long as the browser uses
  // it.
  const TTemporaryDirectory profile;
  std::vector<std::string> arguments = {"--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + profile.Path().string(),
                                        "--virtual-time-budget=20000",
                                        "--dump-dom"};
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (::geteuid() == 0) arguments.emplace_back("--no-sandbox");
  // A file URL needs the full path, so a relative `page` is resolved against the current
  // directory.
  arguments.push_back("file://" + std::filesystem::absolute(page).string());
  const TProcessOutcome outcome =
      RunProcess(QUORVAN_CHROMIUM, TProcessSetup{arguments, {}, std::nullopt}, std::chrono::seconds(120));
  // An exit code of zero with nothing printed still counts as not rendered.
  return TRenderedPage{outcome.Out, outcome.Err, outcome.ExitCode == 0 && !outcome.Out.empty()};
}

std::optional<std::string> RootAttribute(const std::string& dom, std::string_view name) {
  const std::size_t tag = dom.find("<html");
  if (tag == std::string::npos) return std::nullopt;
  const std::size_t tagEnd = dom.find('>', tag);
  // The leading space and the closing `="` make the whole name match: asking for "state" does not
  // find "data-state".
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = dom.find(key, tag);
  // A match beyond the tag's end belongs to some later element, so it counts as missing.
  if (at == std::string::npos || at > tagEnd) return std::nullopt;
  const std::size_t value = at + key.size();
  return Decoded(std::string_view(dom).substr(value, dom.find('"', value) - value));
}

std::optional<std::string> TextAfter(const std::string& dom, std::string_view tagEnd) {
  const std::size_t at = dom.find(tagEnd);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t text = at + tagEnd.size();
  // Reading stops at the first '<', so `12<b>3</b>` gives "12", and an element without text gives
  // an empty string rather than nullopt.
  return Decoded(std::string_view(dom).substr(text, dom.find('<', text) - text));
}

}  // namespace quorvan::testing
