#!/usr/bin/env bash
# A WinHLLAPI client drives the logon screen: under Xvfb the emulator auto-connects to the
# fake logon host; the C test client, linked against libwhlapi32.so, copies and searches
# the screen, fills both fields, sends Enter and PF3; the host checks both records.
set -euo pipefail
build=${1:?build directory}
bin=$build/bin/orvane
host=$build/bin/fake_logon_host
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
client=$build/bin/hllapi_test_client

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
fail() { echo "FAIL: $*" >&2; [ -f "$tmp/app.out" ] && cat "$tmp/app.out" >&2; cat "$tmp/host.err" >&2 || true; exit 1; }

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
touch "$tmp/blocker"
export ORVANE_MACHINE_CONFIG=$tmp/blocker/orvane

"$host" USER1 SECRET >"$tmp/host.out" 2>"$tmp/host.err" &
host_pid=$!
pids+=("$host_pid")
port=""
for _ in $(seq 100); do
  port=$(awk '/^PORT/ {print $2}' "$tmp/host.out" 2>/dev/null)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "fake logon host did not start"

printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=False\r\nAutoConnect=True\r\n' \
  "$port" >"$tmp/logon.dcnf"

display=""
for n in $(seq 91 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] && { display=":$n"; break; }
done
[ -n "$display" ] || fail "no Xvfb display"
export DISPLAY=$display
unset QT_QPA_PLATFORM

"$bin" "$tmp/logon.dcnf" >"$tmp/app.out" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
  ls "$XDG_RUNTIME_DIR"/orvane/hllapi-* >/dev/null 2>&1 && break
  sleep 0.1
done
[ "$(stat -c %a "$XDG_RUNTIME_DIR/orvane")" = 700 ] || fail "runtime folder is not 0700"
[ "$(stat -c %a "$XDG_RUNTIME_DIR"/orvane/hllapi-*)" = 600 ] || fail "socket is not 0600"
"$client" >"$tmp/client.out" 2>&1 || { cat "$tmp/client.out" >&2; fail "the WinHLLAPI client failed"; }

for _ in $(seq 150); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
set +e
wait "$host_pid"
rc=$?
set -e
[ $rc -eq 0 ] || fail "the host did not get the expected records (exit $rc)"
echo "ok: a WinHLLAPI client filled the logon fields, Enter and PF3 received"
