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

. "$(dirname "$0")/support/fake_logon_session.bash"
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
