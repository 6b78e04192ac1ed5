#pragma once
// Where one run stands between two stretches of trades, so that the exact
// integer trades and the general extended-precision trades can take turns
// within a run.

namespace quorvan {

struct TRunState {
  double Balance = 0.0;
  double Peak = 0.0;
  bool MiniLots = true;  // cleared for the rest of the run by the switch rule
  bool Ruined = false;
  // The largest drop below the peak as a fraction of it, kept only when the
  // run's record is wanted.
  double MaxDrawdown = 0.0;
};

}  // namespace quorvan
