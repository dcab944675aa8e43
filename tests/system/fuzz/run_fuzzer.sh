#!/usr/bin/env bash
# Builds one libFuzzer target of tests/fuzz with clang and runs it on its seed corpus:
#   run_fuzzer.sh BUILD TARGET CORPUS SECONDS
# Fails on a crash, a sanitizer report or a broken invariant, showing the reproducer.
set -euo pipefail
build=$1 target=$2 corpus=$3 seconds=$4
here=$(cd "$(dirname "$0")/../../.." && pwd)
fuzz_build="$build/fuzz"

cmake -S "$here/tests/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$fuzz_build" --target "$target" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$fuzz_build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$corpus" 2>"$work/log" || {
  tail -50 "$work/log"
  for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$a" ] && { echo "reproducer: $(basename "$a")"; od -An -tx1 "$a" | head -20; }
  done
  exit 1
}
grep -E '^stat::number_of_executed_units' "$work/log" || true
