#!/usr/bin/env bash
# The TN3270 receive path's fuzz target (negotiation, framing, then the interpreters).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec "$here/tests/system/fuzz/run_fuzzer.sh" "${1:-build}" tn3270_fuzzer "$here/tests/fuzz/tn3270_corpus" "${FUZZ_SECONDS:-20}"
