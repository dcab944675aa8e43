#!/usr/bin/env bash
# Typing into a host's logon screen as a user does: under Xvfb the emulator auto-connects to
# the fake logon host, xdotool types the user id, Tab, the password and Enter, then PF3 on
# the next screen; the host checks the Read Modified bytes of both and exits 0.
set -euo pipefail
build=${1:?build directory}
bin=$build/bin/orvane
host=$build/bin/fake_logon_host
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 1; }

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
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name 'Orvane' 2>/dev/null | tail -1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no emulator window"
sleep 3 # connect, negotiate, logon screen
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool type --delay 40 USER1
xdotool key --delay 40 Tab
xdotool type --delay 40 SECRET
xdotool key Return
sleep 2 # the welcome screen unlocks the keyboard
xdotool key F3

for _ in $(seq 150); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
set +e
wait "$host_pid"
rc=$?
set -e
[ $rc -eq 0 ] || fail "the host did not get the expected records (exit $rc)"
echo "ok: logon typed, Enter and PF3 received"
