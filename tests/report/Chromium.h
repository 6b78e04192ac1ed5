#pragma once
// A page rendered by headless Chromium, as a user's browser would open the
// file, and the DOM its scripts leave behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvan::testing {

struct TRenderedPage {
  // The document after its scripts ran, serialised (--dump-dom).
  std::string Dom;
  // What Chromium said on standard error, for a failure message.
  std::string Log;
  bool Rendered = false;
};

// Chromium from QUORVAN_CHROMIUM (the build's setting), with a profile of
// its own and no network, given a few seconds of virtual time.
[[nodiscard]] TRenderedPage RenderInChromium(const std::filesystem::path& page);

// An attribute of the <html> element, decoded; empty when it is missing.
[[nodiscard]] std::optional<std::string> RootAttribute(const std::string& dom, std::string_view name);
// The text inside the element whose opening tag ends with `tagEnd` (such as
// `id="balance">`) up to its next tag, decoded; empty when there is none.
[[nodiscard]] std::optional<std::string> TextAfter(const std::string& dom, std::string_view tagEnd);

}  // namespace quorvan::testing
