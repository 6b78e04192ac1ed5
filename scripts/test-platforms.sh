#!/usr/bin/env bash
# The core where long double is not the x87 format, proven on this machine:
# built for x86-64 with the software extended type and the plain loops forced
# on (QUORVAN_PORTABLE_CORE), with the tests of the code that computes; and
# built for arm64 with Debian's cross compiler and run under qemu-user, with
# the core tests less the longest; its oneTBB is the one scripts/arm64-sysroot.sh
# unpacks into build/arm64-sysroot, downloaded once. Then every build's
# quorvan-sim plays the strategies of tests/platforms/strategies.txt;
# standard output, standard error, the exit status and the CSV file (the
# runs of a single call, the points of a sweep or of the risk budget) must be
# the same to the byte as the native build's.
#   scripts/test-platforms.sh NATIVE_QUORVAN_SIM
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native_sim="$(realpath "$1")"
jobs="$(nproc)"
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
seconds() { date +%s%N; }
took() {
  local tenths=$((($(seconds) - $1) / 100000000))
  echo "$((tenths / 10)).$((tenths % 10)) s"
}

# The presets portable and arm64 of CMakePresets.json. Under qemu the arm64
# tests leave out the longest (its test preset's filter), which the portable
# build runs at full size with the same arithmetic.
cd "$root"
"$root/scripts/arm64-sysroot.sh" "$root/build/arm64-sysroot"
for preset in portable arm64; do
  start="$(seconds)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  echo "$preset: built and tested in $(took "$start")"
done
portable="$root/build/portable"
arm64="$root/build/arm64"

start="$(seconds)"
out="$root/build/platforms"
rm -rf "$out"
mkdir -p "$out"
strategies=()
while IFS= read -r line; do
  line="${line%%#*}"
  [[ "$line" =~ [^[:space:]] ]] && strategies+=("$line")
done <"$root/tests/platforms/strategies.txt"

# play <number> <build> <program>...: one strategy by one build, everything
# it writes in files named after both.
play() {
  local number="$1" build="$2"
  shift 2
  local args
  eval "args=(${strategies[number - 1]})"
  local name="$out/$number.$build"
  # A single call writes its runs, a sweep and the risk budget their points.
  local file=--runs-csv
  case " ${args[*]} " in
    *" --sweep "* | *" --sweep="* | *" --sizing all "* | *" --sizing=all "* | *" --max-ruin "*) file=--csv ;;
  esac
  local status=0
  "$@" --json "$file" "$name.csv" "${args[@]}" >"$name.out" 2>"$name.err" || status=$?
  echo "exit status $status" >>"$name.err"
}
for number in $(seq "${#strategies[@]}"); do
  play "$number" native "$native_sim" &
  play "$number" portable "$portable/cli/quorvan-sim" &
  play "$number" arm64 "${qemu[@]}" "$arm64/cli/quorvan-sim" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
done
wait

failures=0
for number in $(seq "${#strategies[@]}"); do
  for build in portable arm64; do
    for file in out err csv; do
      native_file="$out/$number.native.$file"
      other_file="$out/$number.$build.$file"
      # A strategy that fails writes no CSV file, in every build alike.
      [ -e "$native_file" ] || [ -e "$other_file" ] || continue
      if ! cmp -s "$native_file" "$other_file"; then
        echo "strategy $number (${strategies[number - 1]}): $build differs from native in $file" >&2
        diff "$native_file" "$other_file" 2>&1 | head -n 6 >&2 || true
        failures=$((failures + 1))
      fi
    done
  done
done
echo "quorvan-sim: ${#strategies[@]} strategies played by native, portable and arm64 builds and compared in $(took "$start")"
[ "$failures" -eq 0 ]
