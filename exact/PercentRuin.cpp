#include "exact/PercentRuin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "simulation/ExtendedArithmetic.h"
#include "simulation/PercentAmount.h"
#include "simulation/PercentAsOneLot.h"
#include "simulation/RuinRule.h"

namespace quorvan {
namespace {

// The runs that share a balance and (under the peak rule) a peak, with the
// chance of having reached it unruined.
struct TPercentState {
  double Balance = 0.0;
  double Peak = 0.0;
  double Mass = 0.0;
};

class TPercentRuin {
public:
  TPercentRuin(const TSimulationParams& params, const TRunRules& rules, const TExactRuinBudget& budget,
               const TExactStopCheck& stopRequested)
      : params_(params),
        risk_(*rules.PercentRisk),
        ruin_(rules.Ruin),
        budget_(budget),
        stopRequested_(stopRequested),
        deposit_(static_cast<double>(params.Deposit)),
        unit_(static_cast<double>(params.AvgLoss)),
        pWin_(TradeWinProbability(params.PercWins)),
        // Exact: pWin is a multiple of 2^-31.
        pLoss_(1.0 - pWin_) {}

  TExactRuinRisk Compute() {
    // byWins[w]: the states of w wins among the trades so far. Two states
    // of the same balance and peak have the same future whatever path led
    // there, and those of one count of wins lie close together, so equal
    // ones are found by sorting each count's few states.
    std::vector<std::vector<TPercentState>> byWins(1);
    std::vector<std::vector<TPercentState>> next;
    byWins[0].push_back({deposit_, PeakOf(deposit_, deposit_), 1.0});
    std::uint64_t live = 1;
    result_.PeakLiveStates = 1;
    const std::string updatesOver = "over the budget of " + std::to_string(budget_.MaxStateUpdates) + " state updates";
    std::uint64_t nextStopCheck = 0;
    for (std::int32_t trade = 1; trade <= params_.NumTrades && live > 0; ++trade) {
      if (result_.StateUpdates >= nextStopCheck) {
        if (stopRequested_ && stopRequested_()) return Stopped(kStoppedReason);
        nextStopCheck = result_.StateUpdates + kStopCheckUpdates;
      }
      const std::uint64_t stepUpdates = 2 * live * kPercentStateUpdates;
      if (result_.StateUpdates + stepUpdates > budget_.MaxStateUpdates) return Stopped(updatesOver);
      result_.StateUpdates += stepUpdates;
      // Everything this trade holds: its states and the ones it makes.
      if (3 * live > budget_.MaxLiveStates) {
        return Stopped("over the budget of " + std::to_string(budget_.MaxLiveStates) + " live states");
      }
      result_.PeakLiveStates = std::max(result_.PeakLiveStates, 3 * live);

      // next[w] takes the wins of byWins[w − 1], then the losses of
      // byWins[w]: two runs, each in the order of its source, or nearly.
      next.resize(byWins.size() + 1);
      live = 0;
      for (std::size_t wins = 0; wins < next.size(); ++wins) {
        std::vector<TPercentState>& to = next[wins];
        to.clear();
        if (wins > 0 && pWin_ > 0.0) {
          for (const TPercentState& state : byWins[wins - 1]) {
            if (!Trade(state, static_cast<double>(params_.AvgProfit), pWin_, to)) return Stopped(kOverflowReason);
          }
        }
        const std::size_t losses = to.size();
        if (wins < byWins.size() && pLoss_ > 0.0) {
          for (const TPercentState& state : byWins[wins]) {
            if (!Trade(state, -unit_, pLoss_, to)) return Stopped(kOverflowReason);
          }
        }
        Merge(to, losses);
        live += to.size();
      }
      std::swap(byWins, next);
    }
    result_.RiskPercent = 100 * ruined_;
    return result_;
  }

private:
  static constexpr const char* kOverflowReason = "a balance can pass the range of a double";

  [[nodiscard]] double PeakOf(double peak, double balance) const {
    // The deposit rule needs no peak: leaving it out merges more states.
    switch (ruin_) {
      case TRuinRule::rrPeak: return std::max(peak, balance);
      case TRuinRule::rrDeposit: break;
    }
    return 0.0;
  }

  // The trade from `state` with `outcome` per lot and chance `p`: the mass
  // ruined, or the state reached added to `to`. False where the balance
  // passes the range of a double, which the engine raises.
  bool Trade(const TPercentState& state, double outcome, double p, std::vector<TPercentState>& to) {
    const double base = risk_.Base == TRiskBase::rbBalance ? state.Balance : deposit_;
    const Extended sum = static_cast<Extended>(state.Balance) + PercentAmount(base, risk_, outcome, unit_, 1);
    const double balance = static_cast<double>(sum);
    if (std::isinf(balance)) return false;
    const double peak = PeakOf(state.Peak, balance);
    const double reference = RuinReference(ruin_, peak, deposit_);
    const Extended drop = static_cast<Extended>(reference) - static_cast<Extended>(balance);
    const Extended limit = static_cast<Extended>(params_.MaxDrawdown) * static_cast<Extended>(reference) * kOneHundredth;
    const double mass = state.Mass * p;
    if (drop > limit) {
      ruined_ += mass;
    } else if (mass >= std::numeric_limits<double>::min()) {
      to.push_back({balance, peak, mass});
    }
    return true;
  }

  // Equal states into one; the states from `second` on are a run of their
  // own. A trade keeps the order of the balances but where rounding turns
  // it, so each run is most often in order already, and merged in one pass.
  static void Merge(std::vector<TPercentState>& states, std::size_t second) {
    const auto before = [](const TPercentState& a, const TPercentState& b) {
      return a.Balance < b.Balance || (a.Balance == b.Balance && a.Peak < b.Peak);
    };
    const auto middle = states.begin() + static_cast<std::ptrdiff_t>(second);
    if (std::is_sorted(states.begin(), middle, before) && std::is_sorted(middle, states.end(), before)) {
      std::inplace_merge(states.begin(), middle, states.end(), before);
    } else {
      std::sort(states.begin(), states.end(), before);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (kept > 0 && states[kept - 1].Balance == states[i].Balance && states[kept - 1].Peak == states[i].Peak) {
        states[kept - 1].Mass += states[i].Mass;
      } else {
        states[kept++] = states[i];
      }
    }
    states.resize(kept);
  }

  TExactRuinRisk Stopped(const std::string& reason) {
    result_.Reason = reason;
    result_.RiskPercent.reset();
    return result_;
  }

  const TSimulationParams& params_;
  const TPercentRisk& risk_;
  TRuinRule ruin_;
  const TExactRuinBudget& budget_;
  const TExactStopCheck& stopRequested_;
  double deposit_;
  double unit_;
  double pWin_;
  double pLoss_;
  double ruined_ = 0.0;
  TExactRuinRisk result_;
};

}  // namespace

TExactRuinRisk ComputePercentRuinRisk(const TSimulationParams& params, const TRunRules& rules,
                                      const TExactRuinBudget& budget, const TExactStopCheck& stopRequested) {
  TExactRuinRisk result;
  if (rules.TradeList) {
    result.Reason = "percent sizing of a trade list is not computed exactly";
    return result;
  }
  try {
    RequirePlayablePercentRisk(*rules.PercentRisk, params, false);
  } catch (const std::invalid_argument&) {
    result.Reason = "the percent sizing cannot be played";
    return result;
  }
  if (params.NumTrades <= 0) {
    result.RiskPercent = 0.0;
    return result;
  }
  if (const std::optional<TSimulationParams> oneLot = PercentAsOneLot(params, rules)) {
    TRunRules oneLotRules = rules;
    oneLotRules.PercentRisk.reset();
    return ComputeExactRuinRisk(*oneLot, TSizingMode::smNone, oneLotRules, budget, stopRequested);
  }
  return TPercentRuin(params, rules, budget, stopRequested).Compute();
}

}  // namespace quorvan
