#!/usr/bin/env bash
# cppcheck over every translation unit of a build's compile_commands.json,
# the build folder's generated files left out: ./scripts/cppcheck.sh build/tidy
# (the tidy preset's test runs it). Any finding fails; each suppression below
# says why it is there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: cppcheck.sh <build folder>}" && pwd)"
suppressions=(
  # cppcheck 2.10 stops on the chrono literals (30s) of this test.
  "--suppress=cppcheckError:$root/tests/cli/QuorvanSimEndToEndTest.cpp"
  # The moc output of a Qt Test asks for Qt's headers, which cppcheck does
  # not read.
  "--suppress=preprocessorErrorDirective:*/MainFormWidgetTest.moc"
)
exec cppcheck --project="$build/compile_commands.json" -i"$build" \
  --library=googletest --library=qt --library=posix --library="$root/scripts/cppcheck.cfg" \
  --enable=warning,performance,portability --inline-suppr --error-exitcode=1 \
  "${suppressions[@]}" --quiet -j "${QUORVAN_CPPCHECK_JOBS:-$(nproc)}" \
  --template='{file}:{line}:{column}: {severity}: {message} [{id}]'
