#!/usr/bin/env bash
# The colour-scheme dialog as a user drives it, under Xvfb against the fake host: a colour
# previewed and then Escape gives back the window's pixels and leaves Colors.ini byte for
# byte; a colour saved as "Night" writes the scheme's section to Colors.ini (its 20 keys in
# order, CR LF), OK closes, and File > Save stores Scheme=Night in the session file.
set -euo pipefail
build=${1:?build directory}
. "$(dirname "$0")/lib/x_session.sh"
command -v xwd >/dev/null || { echo "xwd is not installed"; exit 1; }

x_start_host "$build/bin/fake_tn3270_host"
x_wait_port
x_start_display
x_start_emulator "$build"
sleep 3 # connect, negotiate, first screen
x_focus

snap() { xwd -silent -id "$win" | tail -c +2000 | md5sum; }

open_colours() {
  xdotool key alt+s
  sleep 0.3
  xdotool key o
  x_dialog '^Colour Settings$' >/dev/null || fail "the colour dialog did not open"
  sleep 0.3
}

colors=$(find "$HOME" -name Colors.ini 2>/dev/null | head -1)
before=$(snap)
open_colours
colors=$(find "$HOME" -name Colors.ini | head -1)
[ -n "$colors" ] || fail "the dialog did not create Colors.ini"
cp "$colors" "$tmp/colors.before"
xdotool key Tab space # first row, first palette button: white text
sleep 0.5
[ "$(snap)" != "$before" ] || fail "the colour was not previewed"
xdotool key Escape
x_gone '^Colour Settings$' || fail "Escape did not close the dialog"
x_focus # the cursor is drawn as it was only while the view has the focus again
[ "$(snap)" = "$before" ] || fail "Escape did not restore the screen"
cmp -s "$colors" "$tmp/colors.before" || fail "Escape changed Colors.ini"

open_colours
xdotool key Tab space alt+a
x_dialog '^Save Colour Scheme As$' >/dev/null || fail "Save As did not ask for a name"
xdotool type --delay 40 Night
xdotool key Return
x_dialog '^Colour Settings - Night$' >/dev/null || fail "the scheme was not saved as Night"
xdotool search --onlyvisible --name '^Colour Settings - Night$' windowfocus --sync 2>/dev/null || true
sleep 0.3 # no window manager gives the focus back when the name dialog closes
xdotool key Return
x_gone '^Colour Settings - Night$' || fail "OK did not close the dialog"
expected=$(printf '[Night]\r\nProtected Alpha (normal)=16777215,0\r\nProtected Alpha (intense)=16777215,0\r\nProtected Numeric (normal)=16776960,0\r\nProtected Numeric (intense)=16777215,0\r\nUnprotected Alpha (normal)=16776960,0\r\nUnprotected Alpha (intense)=255,0\r\nUnprotected Numeric (normal)=16776960,0\r\nUnprotected Numeric (intense)=255,0\r\nBlue=16711680,0\r\nRed=255,0\r\nPink=16711935,0\r\nGreen=65280,0\r\nTurquoise=16776960,0\r\nYellow=65535,0\r\nWhite=16777215,0\r\nOIA=16776960,0\r\nHotSpots=0,16777215\r\nCrosshairs=16777215\r\nBackground=0\r\nSingle background=1\r\n' | od -c)
[ "$(od -c <"$colors")" = "$expected" ] || { od -c "$colors" >&2; fail "Colors.ini does not hold the Night section"; }

x_menu_until f s grep -q $'^Scheme=Night\r$' "$tmp/session.dcnf" || fail "File > Save did not store Scheme=Night"
echo "ok: preview undone by Escape, Night saved and stored in the session"
