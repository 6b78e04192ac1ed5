#!/usr/bin/env bash
# quorvan started with no display at all, and with an X display asked for
# but not given: a plain message naming what is missing and quorvan-sim, and
# exit status 1, not Qt's abort.
#   quorvan_without_display.sh <quorvan>
set -uo pipefail
quorvan="$1"
status=0

check() {
  local case="$1"
  shift
  local stderr
  stderr="$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$quorvan" 2>&1 >/dev/null)"
  local code=$?
  if [ "$code" -ne 1 ]; then
    echo "FAIL ($case): exit status $code, expected 1" >&2
    status=1
  fi
  for wanted in "needs a graphical display" "DISPLAY or WAYLAND_DISPLAY" "quorvan-sim"; do
    if [[ "$stderr" != *"$wanted"* ]]; then
      echo "FAIL ($case): no '$wanted' in: $stderr" >&2
      status=1
    fi
  done
}

check "no display" -u QT_QPA_PLATFORM
check "empty DISPLAY" -u QT_QPA_PLATFORM DISPLAY=
check "xcb without DISPLAY" QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-0
exit "$status"
