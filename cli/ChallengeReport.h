#pragma once
// What quorvan-sim prints about a challenge: its rules, how the runs ended
// by each of them overall and per phase, the days and trades a pass took,
// the balances runs ended with and, with a fee, the attempts and fees until
// a pass; as text below the four results and as the JSON's "challenge".

#include <string>
#include <vector>

#include "exact/ExactChallenge.h"
#include "figures/Figure.h"
#include "simulation/ChallengeRules.h"
#include "statistics/ChallengeStatistics.h"
#include "texts/JsonWriter.h"

namespace quorvan {

struct TSimChallenge {
  TChallengeRules Rules;
  // The balance that reaches each phase's goal, as the engine tests it.
  std::vector<double> GoalBalances;
  TChallengeStatistics Statistics;
  // With --details, where the exact ends were computed: those of each phase,
  // of the runs that start it.
  std::vector<TExactChallengeShares> ExactPhases;
};

// The challenge's rules and a pass's balance for each phase, from a deposit.
[[nodiscard]] TSimChallenge MakeSimChallenge(const TChallengeRules& rules, double deposit,
                                             const TChallengeStatistics& statistics);

// The lines below the four results; `figures` holds the challenge's.
[[nodiscard]] std::string ChallengeReport(const TSimChallenge& challenge, const TFigures& figures,
                                          char decimalSeparator);

// "challenge": its figures, its rules and one object per phase.
void WriteChallengeJson(TJsonWriter& json, const TSimChallenge& challenge, const TFigures& figures);

}  // namespace quorvan
