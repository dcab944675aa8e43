#!/usr/bin/env bash
# The 3270 interpreter's fuzz target, run for a minute on its seed corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec "$here/tests/system/fuzz/run_fuzzer.sh" "${1:-build}" outbound_fuzzer "$here/tests/fuzz/corpus" "${FUZZ_SECONDS:-60}"
