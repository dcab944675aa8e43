#!/usr/bin/env bash
# The SCS decoder's fuzz target, run for a minute on its seed corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec "$here/tests/system/fuzz/run_fuzzer.sh" "${1:-build}" scs_fuzzer "$here/tests/fuzz/scs_corpus" "${FUZZ_SECONDS:-60}"
