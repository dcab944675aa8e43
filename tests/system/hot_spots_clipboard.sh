#!/usr/bin/env bash
# The mouse, the clipboard and hot spots as a user meets them, under Xvfb against the fake
# clipboard host: the "PF3 Exit" hot spot is drawn as a button (found by its face colour,
# which also gives the cell size); a drag over 3 columns by 2 rows and Copy put
# "ABC" CR LF "DEF" CR LF on the clipboard; two pasted lines and Enter send both fields;
# a paste into protected text sends nothing; pasted control characters are not sent; a
# click on "LOGON" types it and sends Enter; "PF1" beside "PF1=Help" gives one button,
# which sends PF1; a click on "PF3 Exit" sends PF3. The host checks every record and exits 0.
set -euo pipefail
build=${1:?build directory}
. "$(dirname "$0")/lib/x_session.sh"
command -v xclip >/dev/null || { echo "xclip is not installed"; exit 1; }

user=$tmp/user
mkdir -p "$user"
# a button face of a colour nothing else on the screen has: 0x123456 is red 0x56
face=563412
printf '[Spots]\r\nHotSpots=0,1193046\r\n' >"$user/Colors.ini"
printf '%s\r\n' '[Exit]' 'HotSpot0=PF3\ Exit,<Pf3>,28672' 'HotSpot1=LOGON,LOGON<Enter>,28672' \
  'HotSpot2=PF1,<Pf2>,4096' 'HotSpot3=PF1=Help,<Pf1>,4096' >"$user/HotSpots.hot"
x_emulator_args="-ud $user/"

x_start_host "$build/bin/fake_clipboard_host"
x_wait_port
x_start_display
# The frame fits the whole 24 x 80 screen: a scrolled view would hide the bottom rows.
x_start_emulator "$build" '[Color]\r\nScheme=Spots\r\n[HotSpots]\r\nUseHotSpots=True\r\nUseStandardColors=False\r\nScheme=Exit\r\n[Window]\r\nAutoWindowSize=True\r\n'

# buttons X Y W H: "<pixels> <min x> <min y> <max x> <max y>" of the button face there.
buttons() { "$build/bin/screen_pixels" count "$1" "$2" "$3" "$4" "$face"; }
drawn() { read -r n x0 y0 x1 y1 <<<"$(buttons "$@")" && [ "$n" -gt 0 ]; }

# The first screen: the button covers "PF3 Exit", 8 cells from column 3 (counted from 1) of
# row 23; the face is the button less its 1-pixel edges, the shadow and the black line.
x_poll 150 drawn 0 0 1280 1024 || fail "no hot-spot button is drawn"
cw=$(( (x1 - x0 + 4) / 8 ))
ch=$(( y1 - y0 + 4 ))
if [ "$cw" -le 3 ] || [ "$ch" -le 5 ]; then fail "the button is $((x1 - x0 + 1)) x $((y1 - y0 + 1)) pixels"; fi
ox=$(( x0 - 2 - 2 * cw )) # the screen's left edge
oy=$(( y0 - 1 - 22 * ch ))
cell() { echo $(( ox + $1 * cw + cw / 2 )) $(( oy + $2 * ch + ch / 2 )); } # column, row from 0
row_area() { area=("$ox" $(( oy + $1 * ch )) $(( 80 * cw )) "$ch"); } # row from 0 → area
x_focus

# Each screen's number is in its top row: a new picture of that row is the host's next screen.
title() { row_area 0 && "$build/bin/screen_pixels" hash "${area[@]}"; }
shown=$(title)
next_screen() {
  local was=$shown
  changed() { shown=$(title) && [ "$shown" != "$was" ]; }
  x_poll 100 changed || fail "the host's next screen did not come ($1)"
}
menu() { xdotool key --delay 100 alt+e "$1"; } # Edit menu, then the item's letter

# Drag from "A" (column 10, row 2, from 0) to "F" (column 12, row 3), then Edit > Copy.
read -r ax ay <<<"$(cell 10 2)"
read -r bx by <<<"$(cell 12 3)"
xdotool mousemove "$ax" "$ay" mousedown 1
xdotool mousemove $(( (ax + bx) / 2 )) $(( (ay + by) / 2 )) sleep 0.1 mousemove "$bx" "$by" sleep 0.1 mouseup 1
menu c
want=$(printf 'ABC\r\nDEF\r\n' | od -An -c | tr -s ' ')
copied() { got=$(xclip -o -selection clipboard 2>/dev/null | od -An -c | tr -s ' ') && [ "$got" = "$want" ]; }
x_poll 50 copied || fail "the clipboard holds '${got:-}', not '$want'"

paste_and_enter() { # clipboard text (printf format), what it is; Edit > Paste, then Enter
  # shellcheck disable=SC2059
  printf "$1" | xclip -selection clipboard -i >/dev/null 2>&1
  local want got
  # shellcheck disable=SC2059
  want=$(printf "$1" | od -An -c)
  offered() { got=$(xclip -o -selection clipboard 2>/dev/null | od -An -c) && [ "$got" = "$want" ]; }
  x_poll 50 offered || fail "xclip does not offer the text to paste"
  menu p
  xdotool key Return
  next_screen "$2"
}
paste_and_enter 'AB\nCD' "two lines pasted"          # the second line goes into the next field
paste_and_enter 'QQ' "paste into protected text"       # nothing is stored
paste_and_enter 'X\001Y\033Z\021' "control characters" # they are dropped

# Screen 4 shows "LOGON" (row 19, from 0) and "PF1=Help" (row 20) as buttons too.
row_area 19
x_poll 100 drawn "${area[@]}" || fail "no button over LOGON"
read -r px py <<<"$(cell 3 19)"
xdotool mousemove "$px" "$py" click 1
next_screen "LOGON<Enter> typed"

row_area 20
read -r n x0 y0 x1 y1 <<<"$(buttons "${area[@]}")"
if [ "$n" -eq 0 ] || [ $(( x1 - x0 + 4 )) -ne $(( 8 * cw )) ]; then
  fail "PF1=Help is not one button of 8 cells: $n pixels from x $x0 to $x1"
fi
read -r px py <<<"$(cell 2 20)"
xdotool mousemove "$px" "$py" click 1
next_screen "PF1=Help clicked"

read -r px py <<<"$(cell 4 22)"
xdotool mousemove "$px" "$py" click 1

x_host_passed
echo "ok: button drawn, 3 x 2 copied, two lines, protected and control-character pastes, LOGON<Enter>, PF1, PF3 by click"
