#!/usr/bin/env bash
# Typing into a host's logon screen as a user does: under Xvfb the emulator auto-connects to
# the fake logon host, xdotool types the user id, Tab, the password and Enter, then PF3 on
# the next screen; the host checks the Read Modified bytes of both and exits 0.
set -euo pipefail
build=${1:?build directory}
. "$(dirname "$0")/lib/x_session.sh"

x_start_host "$build/bin/fake_logon_host" USER1 SECRET
x_wait_port
x_start_display
x_start_emulator "$build"
sleep 3 # connect, negotiate, logon screen
x_focus
xdotool type --delay 40 USER1
xdotool key --delay 40 Tab
xdotool type --delay 40 SECRET
xdotool key Return
sleep 2 # the welcome screen unlocks the keyboard
xdotool key F3

x_host_passed
echo "ok: logon typed, Enter and PF3 received"
