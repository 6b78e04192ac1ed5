#!/usr/bin/env bash
# The real quorvan under Xvfb: start in a working directory holding a
# Quorvan.cfg, check the window's title and client geometry, type into a
# field (letters are swallowed), press Start, close the window with the
# window manager's close request and check the saved bytes; then the same
# inputs survive a SIGTERM.
#   quorvan_e2e.sh <quorvan> <quorvan-e2e-close>
# Runs itself under xvfb-run when no X server is given.
set -euo pipefail

if [ -z "${QUORVAN_E2E_DISPLAY_READY:-}" ]; then
  export QUORVAN_E2E_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$@"
fi

quorvan="$(realpath "$1")"
close_request="$(realpath "$2")"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expect_bytes() {
  local expected="$1"
  local actual
  actual="$(od -An -c "$work/Quorvan.cfg" | tr -s ' \n' ' ')"
  local wanted
  wanted="$(printf '%b' "$expected" | od -An -c | tr -s ' \n' ' ')"
  [ "$actual" = "$wanted" ] || fail "Quorvan.cfg holds [$actual], expected [$wanted]"
}

start_quorvan() {
  (cd "$work" && QT_QPA_PLATFORM=xcb exec "$quorvan") &
  pid=$!
  window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorvan')" || fail "no window appeared"
  window="$(echo "$window" | head -n1)"
  timeout 10 xdotool windowfocus --sync "$window" || fail "the window took no focus"
  sleep 0.5
}

# Waits for the program to end and checks that it ended with 0.
expect_exit_zero() {
  local waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 200 ] || fail "quorvan did not end"
  done
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "quorvan ended with exit code $status"
}

# Line 3 is PercWinsEdit; a run count of 50 is clamped to 100 by Start.
printf '4000\r\n60\r\n50\r\n20\r\n30\r\n100\r\n50\r\n' >"$work/Quorvan.cfg"

start_quorvan
title="$(xdotool getwindowname "$window")"
[ "$title" = "Quorvan 0.1" ] || fail "window title is [$title]"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 337 ] && [ "$HEIGHT" = 385 ] || fail "client area is ${WIDTH}x${HEIGHT}"
[ "$X" = 279 ] && [ "$Y" = 130 ] || fail "window is at $X,$Y"

# The first field has the focus with its text selected: typing replaces it.
xdotool type --delay 30 "4a5"
# StartButton's centre: group box at 8,208, button at 16,22, 137 x 25.
xdotool mousemove --window "$window" 92 242 click 1
sleep 1
kill -0 "$pid" 2>/dev/null || fail "quorvan ended after Start"

"$close_request" "$window" || fail "cannot send the close request"
expect_exit_zero
expect_bytes '4000\r\n60\r\n45\r\n20\r\n30\r\n100\r\n100\r\n'

# A termination signal saves the inputs as a close does.
start_quorvan
xdotool type --delay 30 "7"
sleep 0.3
kill -TERM "$pid"
expect_exit_zero
expect_bytes '4000\r\n60\r\n7\r\n20\r\n30\r\n100\r\n100\r\n'

echo "end-to-end: 2 passed, 0 failed"
