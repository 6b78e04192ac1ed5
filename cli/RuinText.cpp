/*
 * Nests its texts: a definition wraps RuinPhrase, which adds what the drop is measured from, so a
 * change of the phrase reaches both forms.
 */
#include "cli/RuinText.h"

#include "simulation/NumberTexts.h"

namespace quorvan {
namespace {

// What the drop is measured from, as the texts name it.
std::string_view ReferenceText(TRuinRule rule) {
  switch (rule) {
    case TRuinRule::rrPeak: return "its running peak";
    // Goes on to the return below the switch, which gives every path a text.
    case TRuinRule::rrDeposit: break;
  }
  return "the deposit";
}

}  // namespace

std::string RuinPhrase(TRuinRule rule, std::string_view limit) {
  return "more than " + std::string(limit) + " below " + std::string(ReferenceText(rule));
}

std::string RuinDefinition(std::string_view limit, TRuinRule rule) {
  return "the balance fell " + RuinPhrase(rule, limit);
}

std::string RuinDefinition(const TSimulationParams& params, TRuinRule rule) {
  return RuinDefinition(FormatInteger(params.MaxDrawdown) + "%", rule);
}

}  // namespace quorvan
