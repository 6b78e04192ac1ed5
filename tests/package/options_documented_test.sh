#!/usr/bin/env bash
# The options of "quorvan-sim --help" are exactly the options documented in
# quorvan-sim(1) and offered by the bash completion, and its sizing modes are
# those the page describes and the completion offers, so that neither can
# drift from the program; the completion also offers file names after the
# options that take files.
#   options_documented_test.sh <quorvan-sim> <source folder>
set -euo pipefail
sim="$1"
source_folder="$(realpath "$2")"
page="$source_folder/packaging/man/quorvan-sim.1"
completion="$source_folder/packaging/completion/quorvan-sim"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# Every "--name" that stands as a word in the help text; a quoted example
# such as "--name value" does not.
"$sim" --help | grep -oE '(^|[ (;,])--[a-z][a-z-]*' | sed 's/^[ (;,]*//' | LC_ALL=C sort -u >"$work/help"
[ -s "$work/help" ] || fail "no option found in --help"

# The term line under each .TP of the OPTIONS section.
awk '/^\.SH / { in_options = ($2 == "OPTIONS") }
     in_options && previous == ".TP" { print }
     { previous = $0 }' "$page" |
  sed 's/\\-/-/g; s/\\f[BIR]//g; s/^\.[A-Z]* *//' | grep -oE '^--[a-z][a-z-]*' | LC_ALL=C sort -u >"$work/page"
diff -u --label "quorvan-sim --help" --label "quorvan-sim(1) OPTIONS" "$work/help" "$work/page" ||
  fail "the manual page's options differ from --help"

# The sizing modes, as quorvan-sim names them when it refuses one, are the
# modes the page describes under --sizing.
{ "$sim" --sizing '' 2>&1 >/dev/null || true; } | sed -n 's/.*--sizing takes \(.*\), not .*/\1/p' |
  sed 's/,\? or /\n/; s/, /\n/g' | LC_ALL=C sort >"$work/modes"
[ -s "$work/modes" ] || fail "quorvan-sim names no sizing mode"
awk '/^\.BI \\-\\-sizing / { in_sizing = 1; previous = $0; next }
     in_sizing && /^\.RE/ { in_sizing = 0 }
     in_sizing && previous == ".TP" { print $2 }
     { previous = $0 }' "$page" | LC_ALL=C sort >"$work/page-modes"
diff -u --label "quorvan-sim --sizing" --label "quorvan-sim(1) --sizing" "$work/modes" "$work/page-modes" ||
  fail "the manual page's sizing modes differ from quorvan-sim's"

# The completion as bash runs it for "quorvan-sim WORD...<Tab>"; the words
# are split at "=" as COMP_WORDBREAKS splits them by default.
complete_words() {
  (
    cd "$work"
    set +e  # as in an interactive shell
    # shellcheck disable=SC1090
    source "$completion"
    COMP_WORDS=(quorvan-sim "$@")
    COMP_CWORD=$#
    _quorvan_sim
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
  )
}
expect_completion() {
  local expected="$1"
  shift
  local actual
  actual="$(complete_words "$@")"
  [ "$actual" = "$expected" ] || fail "completing [$*] gave [$(echo $actual)], expected [$(echo $expected)]"
}

complete_words "--" >"$work/completion"
diff -u --label "quorvan-sim --help" --label "completion of --" "$work/help" "$work/completion" ||
  fail "the completion's options differ from --help"

mkdir "$work/strategies"
touch "$work/runs.csv" "$work/ruin.csv" "$work/Quorvan.cfg"
# Each case: the expected candidates, then the words typed; why in a comment.
expect_completion "$(cat "$work/modes")" --sizing ""                                 # every mode
expect_completion "simple" --sizing si                                             # a mode by its start
expect_completion "simple" --sizing = si                                           # --sizing=si
expect_completion "$(cat "$work/modes")" --sizing =                                 # --sizing=
expect_completion "$(printf '%s\n' ruin.csv runs.csv)" --runs-csv r               # files after a file option
expect_completion "$(printf '%s\n' ruin.csv runs.csv)" --seed 1 --ruin-curve = r  # --ruin-curve=r after another option
expect_completion "$(printf '%s\n' Quorvan.cfg)" --settings Q                      # the settings file
expect_completion "$(printf '%s\n' ruin.csv runs.csv)" --trade-list r             # a trade list is a file too
expect_completion "$(printf '%s\n' deposit peak)" --ruin ""                         # every ruin rule
expect_completion "" --goal ""                                                     # a percentage: nothing to offer
expect_completion "strategies" --settings s                                        # folders, to go into
expect_completion "" --seed ""                                                     # a number: nothing to offer
expect_completion "" --deposit 3                                                   # a field text: nothing either
expect_completion "$(printf '%s\n' --runs --runs-csv)" --json --runs               # options after a flag
expect_completion "$(printf '%s\n' --no-progress)" --seed 5 --no                   # options after a value

exit "$status"
