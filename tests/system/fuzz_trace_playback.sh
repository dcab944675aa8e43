#!/usr/bin/env bash
# The trace playback's fuzz target (the record reader, the stepping, the inner session).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec "$here/tests/system/fuzz/run_fuzzer.sh" "${1:-build}" trace_playback_fuzzer "$here/tests/fuzz/trace_corpus" "${FUZZ_SECONDS:-20}"
