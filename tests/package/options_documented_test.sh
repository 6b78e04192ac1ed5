#!/usr/bin/env bash
# The options of quorvan-sim's option table are exactly the options of
# "quorvan-sim --help", those documented in quorvan-sim(1), those offered by
# the bash completion and those of the fuzz dictionary, and the README names
# each; its sizing modes are those the page describes and the completion
# offers, so that none of them can drift from the program. The completion
# offers what each kind of value takes: file names after the options that
# take files, the choices after an option of a few names, nothing after a
# text, and the options again after a flag.
#   options_documented_test.sh <quorvan-sim> <sim_option_rows> <source folder>
set -euo pipefail
sim="$1"
option_rows="$2"
source_folder="$(realpath "$3")"
page="$source_folder/packaging/man/quorvan-sim.1"
completion="$source_folder/packaging/completion/quorvan-sim"
dictionary="$source_folder/fuzz/sim_options.dict"
readme="$source_folder/README.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# The table: "--name kind" per option.
"$option_rows" >"$work/option-rows"
cut -d' ' -f1 "$work/option-rows" | LC_ALL=C sort -u >"$work/option-table"
[ -s "$work/option-table" ] || fail "the option table is empty"
options_of_kind() { awk -v kind="$1" '$2 == kind { print $1 }' "$work/option-rows"; }

# Every "--name" that stands as a word in the help text; a quoted example
# such as "--name value" does not.
"$sim" --help | grep -oE '(^|[ (;,])--[a-z][a-z-]*' | sed 's/^[ (;,]*//' | LC_ALL=C sort -u >"$work/help"
diff -u --label "option table" --label "quorvan-sim --help" "$work/option-table" "$work/help" ||
  fail "the options of --help differ from the option table"

# The term line under each .TP of the OPTIONS section.
awk '/^\.SH / { in_options = ($2 == "OPTIONS") }
     in_options && previous == ".TP" { print }
     { previous = $0 }' "$page" |
  sed 's/\\-/-/g; s/\\f[BIR]//g; s/^\.[A-Z]* *//' | grep -oE '^--[a-z][a-z-]*' | LC_ALL=C sort -u >"$work/page"
diff -u --label "option table" --label "quorvan-sim(1) OPTIONS" "$work/option-table" "$work/page" ||
  fail "the manual page's options differ from the option table"

# The fuzz dictionary holds each option alone and with its "=".
sed 's/$/=/' "$work/option-table" | cat - "$work/option-table" | LC_ALL=C sort >"$work/option-dictionary-expected"
grep -oE '^"--[a-z][a-z-]*=?"$' "$dictionary" | tr -d '"' | LC_ALL=C sort >"$work/option-dictionary"
diff -u --label "option table" --label "fuzz/sim_options.dict" "$work/option-dictionary-expected" "$work/option-dictionary" ||
  fail "the fuzz dictionary's options differ from the option table"

# The README names every option as a word of its own.
while read -r option; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$readme" || fail "the README does not name $option"
done <"$work/option-table"

# The manual page gives a value to exactly the options that take one: a
# flag's term is ".B --name", a value's ".BI --name value".
awk '/^\.SH / { in_options = ($2 == "OPTIONS") }
     in_options && previous == ".TP" && /^\.BI? \\-\\-/ {
       gsub(/\\/, ""); print $2, ($1 == ".B" ? "flag" : "value") }
     { previous = $0 }' "$page" | LC_ALL=C sort -u >"$work/page-kinds"
awk '{ print $1, ($2 == "flag" ? "flag" : "value") }' "$work/option-rows" | LC_ALL=C sort -u >"$work/option-kinds"
diff -u --label "option table" --label "quorvan-sim(1) OPTIONS" "$work/option-kinds" "$work/page-kinds" ||
  fail "the manual page gives a value to other options than those that take one"

# The names an option of a few names lists in its usage error when given
# none of them.
choices_of() {
  { "$sim" "$1" '' 2>&1 >/dev/null || true; } | sed -n "s/.*$1 takes \(.*\), not .*/\1/p" |
    sed 's/,\? or /\n/; s/, /\n/g' | LC_ALL=C sort
}
# Those are the names the page describes under the option, the sizing modes
# and the ruin rules.
for option in $(options_of_kind choice); do
  choices_of "$option" >"$work/choices"
  [ -s "$work/choices" ] || fail "quorvan-sim names no choice of $option"
  awk -v term=".BI $option " '{ line = $0; gsub(/\\/, "", line) }
       index(line, term) == 1 { in_option = 1; previous = $0; next }
       in_option && /^\.RE/ { in_option = 0 }
       in_option && previous == ".TP" { print $2 }
       { previous = $0 }' "$page" | LC_ALL=C sort >"$work/page-choices"
  diff -u --label "quorvan-sim $option" --label "quorvan-sim(1) $option" "$work/choices" "$work/page-choices" ||
    fail "the manual page's choices of $option differ from quorvan-sim's"
done
choices_of --sizing >"$work/modes"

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
diff -u --label "option table" --label "completion of --" "$work/option-table" "$work/completion" ||
  fail "the completion's options differ from the option table"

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

# What each kind of value is offered, for every option of the kind.
for option in $(options_of_kind file-read) $(options_of_kind file-written); do
  expect_completion "$(lines ruin.csv runs.csv)" "$option r"
done
for option in $(options_of_kind text); do
  expect_completion "" "$option "
done
for option in $(options_of_kind flag); do
  expect_completion "$(lines --runs --runs-csv)" "$option --runs"
done
for option in $(options_of_kind choice); do
  choices="$(choices_of "$option")"
  [ -n "$choices" ] || fail "$option names no choice when given none"
  expect_completion "$choices" "$option "
done
for option in $(options_of_kind sweep-axis); do
  { "$sim" "$option" 'no-such-input=1' 2>&1 >/dev/null || true; } | sed -n 's/.*; it sweeps //p' |
    sed 's/, /\n/g' | sed 's/$/=/' | LC_ALL=C sort >"$work/option-swept"
  [ -s "$work/option-swept" ] || fail "$option names nothing it sweeps"
  expect_completion "$(cat "$work/option-swept")" "$option "
done

exit "$status"
