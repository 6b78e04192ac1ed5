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

# The completion as bash runs it for "quorvan-sim TYPED<Tab>": the line is
# split into words as bash splits it by default, at blanks outside quotes
# and around each run of "=" and ":" (COMP_WORDBREAKS), the cursor at its
# end. Prints the candidates one a line, each quoted by printf %q, so that a
# name holding a line break shows as one.
complete_line() {
  (
    cd "$work"
    set +e  # as in an interactive shell
    # shellcheck disable=SC1090
    source "$completion"
    COMP_LINE="quorvan-sim $1"
    COMP_POINT=${#COMP_LINE}
    COMP_WORDS=()
    local word="" quote="" character i
    for ((i = 0; i < ${#COMP_LINE}; i++)); do
      character=${COMP_LINE:i:1}
      if [[ -n $quote ]]; then
        word+=$character
        [[ $character == "$quote" ]] && quote=""
      elif [[ $character == " " ]]; then
        [[ -n $word ]] && COMP_WORDS+=("$word")
        word=""
      elif [[ $character == [=:] ]]; then
        [[ -n $word && $word == *[!=:]* ]] && COMP_WORDS+=("$word") && word=""
        word+=$character
      else
        [[ -n $word && $word != *[!=:]* ]] && COMP_WORDS+=("$word") && word=""
        [[ $character == [\"\'] ]] && quote=$character
        word+=$character
      fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _quorvan_sim
    for word in "${COMPREPLY[@]}"; do printf '%q\n' "$word"; done | LC_ALL=C sort
  )
}
expect_completion() {
  local expected="$1"
  local actual
  actual="$(complete_line "$2")"
  [ "$actual" = "$expected" ] || fail "completing [$2] gave [$(echo $actual)], expected [$(echo $expected)]"
}
lines() { printf '%s\n' "$@"; }

complete_line "--" >"$work/completion"
diff -u --label "quorvan-sim --help" --label "completion of --" "$work/help" "$work/completion" ||
  fail "the completion's options differ from --help"

mkdir "$work/strategies" "$work/a=dir"
touch "$work/runs.csv" "$work/ruin.csv" "$work/Quorvan.cfg" "$work/a=b.csv" "$work/x:y.csv" "$work/two"$'\n'"lines.csv"
two_lines="$(printf '%q' "two"$'\n'"lines.csv")"
# Each case: the expected candidates, then the text typed; why in a comment.
# bash replaces only the part after the last "=" or ":", so that is what a
# candidate holds there.
expect_completion "$(cat "$work/modes")" '--sizing '                    # every mode
expect_completion "simple" '--sizing si'                                # a mode by its start
expect_completion "simple" '--sizing=si'                                # the same after "="
expect_completion "$(cat "$work/modes")" '--sizing='                    # every mode after "="
expect_completion "$(lines ruin.csv runs.csv)" '--runs-csv r'           # files after a file option
expect_completion "$(lines ruin.csv runs.csv)" '--seed 1 --ruin-curve=r' # --ruin-curve=r after another option
expect_completion "Quorvan.cfg" '--settings Q'                          # the settings file
expect_completion "$(lines ruin.csv runs.csv)" '--trade-list r'         # a trade list is a file too
expect_completion "$(lines deposit peak)" '--ruin '                     # every ruin rule
expect_completion "" '--goal '                                          # a percentage: nothing to offer
expect_completion "strategies" '--settings s'                           # folders, to go into
expect_completion "" '--seed '                                          # a number: nothing to offer
expect_completion "" '--deposit 3'                                      # a field text: nothing either
expect_completion "" '--runs='                                          # nor after its "=": no option there
expect_completion "$(lines --runs --runs-csv)" '--json --runs'          # options after a flag
expect_completion "--no-progress" '--seed 5 --no'                       # options after a value
expect_completion "per-lot=" '--sweep=per-'                             # a swept name and its "="
expect_completion "" '--sweep per-lot='                                 # its values are the user's
expect_completion "$(lines b.csv dir/)" '--report a='                   # a file whose name holds "=", not the options
expect_completion "b.csv" '--report a=b'                                # its name past the "="
expect_completion "b.csv" '--report=a=b'                                # the same in the option's "=" form
expect_completion "dir/" '--report a=d'                                 # a folder past "=", marked as one
expect_completion "y.csv" '--report x:'                                 # a name holding ":"
expect_completion "x:y.csv" '--report x'                                # that name whole before its ":"
expect_completion "$two_lines" '--report t'                             # a name with a line break is one candidate
expect_completion "$two_lines" "--report 'tw"                           # the quote typed is the shell's, not the name's
expect_completion "$(lines ruin.csv runs.csv)" '--report "r'            # the same for a double quote
expect_completion "" '--json a='                                        # a flag's neighbour is no option's value

exit "$status"
