#!/usr/bin/env bash
# A WinHLLAPI client drives the logon screen: under Xvfb the emulator auto-connects to the
# fake logon host; the C test client, linked against libwhlapi32.so, copies and searches
# the screen, fills both fields, sends Enter and PF3; the host checks both records.
set -euo pipefail
build=${1:?build directory}
client=$build/bin/hllapi_test_client
. "$(dirname "$0")/lib/x_session.sh"

x_start_host "$build/bin/fake_logon_host" USER1 SECRET
x_wait_port
x_start_display
x_start_emulator "$build"
for _ in $(seq 100); do
  ls "$XDG_RUNTIME_DIR"/orvane/hllapi-* >/dev/null 2>&1 && break
  sleep 0.1
done
[ "$(stat -c %a "$XDG_RUNTIME_DIR/orvane")" = 700 ] || fail "runtime folder is not 0700"
[ "$(stat -c %a "$XDG_RUNTIME_DIR"/orvane/hllapi-*)" = 600 ] || fail "socket is not 0600"
"$client" >"$tmp/client.out" 2>&1 || { cat "$tmp/client.out" >&2; fail "the WinHLLAPI client failed"; }

x_host_passed
echo "ok: a WinHLLAPI client filled the logon fields, Enter and PF3 received"
