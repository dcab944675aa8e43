#!/usr/bin/env bash
# Builds the 3270 interpreter's fuzz target with clang and runs it for a minute on the
# seed corpus; fails on a crash, a sanitizer report or a broken invariant.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/../.." && pwd)
fuzz_build="$build/fuzz"
seconds=${FUZZ_SECONDS:-60}

cmake -S "$here/tests/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$fuzz_build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$fuzz_build/outbound_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$here/tests/fuzz/corpus" 2>"$work/log" || {
  tail -50 "$work/log"
  for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$a" ] && { echo "reproducer: $(basename "$a")"; od -An -tx1 "$a" | head -20; }
  done
  exit 1
}
grep -E '^stat::number_of_executed_units' "$work/log" || true
