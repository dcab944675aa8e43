#!/usr/bin/env bash
# The keyboard-map viewer as a user sees it, under Xvfb: its 615 x 240 window sits at the
# bottom-right corner of the screen; the pointer over a remapped key (F1) draws a 2-pixel
# green ring around that key and nothing green anywhere else, over a key that is not
# remapped no ring; holding Shift shows the shifted faces and the state label, releasing it
# the normal faces again. Pixels are read from the X screen.
set -euo pipefail
build=${1:?build directory}
viewer=$build/bin/keyatlas
pixels=$build/bin/screen_pixels
. "$(dirname "$0")/lib/x_display.sh"
mkdir -p "$tmp/maps"
start_xvfb 151 180

start() { # map file → $win
  "$viewer" /p "$tmp/maps" /e "$1" >"$tmp/app.out" 2>&1 &
  app=$!
  pids+=("$app")
  wait_window '^Keyboard Map Viewer'
  sleep 0.5
}
stop() { kill "$app"; wait "$app" 2>/dev/null || true; }
settle() { sleep 0.3; }

# The first start writes the default map and both layouts into the folder.
start __Default.kmp
for f in __Default.kmp "101-key keyboard.ini" "122-key keyboard.ini"; do
  [ -s "$tmp/maps/$f" ] || fail "$f was not written"
done
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH x $HEIGHT" = "615 x 240" ] || fail "window is $WIDTH x $HEIGHT"
[ "$X,$Y" = "665,784" ] || fail "window is at $X,$Y, not at the bottom-right corner"
stop

# A map whose F1 sends another code in the normal state than the layout's.
f1=$(grep -m1 '^Key[0-9]*=F1,' "$tmp/maps/__Default.kmp")
index=${f1%%=*}
IFS=, read -r _ kx ky kw kh _ <<<"${f1#*=}"
awk -F, -v OFS=, -v key="${index}_0" '
  { split($0, kv, "=") }
  kv[1] == key { $15 = ($15 == "0x00f5" ? "0x00f6" : "0x00f5") }
  { print }' "$tmp/maps/__Default.kmp" >"$tmp/maps/Remapped.kmp"
cmp -s "$tmp/maps/__Default.kmp" "$tmp/maps/Remapped.kmp" && fail "the map was not changed"
start Remapped.kmp
eval "$(xdotool getwindowgeometry --shell "$win")"
# Model coordinates: the picture moved by the origin (0, 5) and a 10-pixel margin.
left=$((X + kx + 10)); top=$((Y + ky + 15))
right=$((left + kw - 1)); bottom=$((top + kh - 1))
green() { "$pixels" count "$X" "$Y" "$WIDTH" "$HEIGHT" 00ff00; }

xdotool mousemove 10 10; settle
[ "$(green)" = "0 -1 -1 -1 -1" ] || fail "green before any hover: $(green)"
xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)); settle
ring=$(((kw + 4) * (kh + 4) - kw * kh))
expected="$ring $((left - 2)) $((top - 2)) $((right + 2)) $((bottom + 2))"
[ "$(green)" = "$expected" ] || fail "ring around F1: got '$(green)', wanted '$expected'"
xdotool mousemove $((right + kw / 2 + 4)) $(((top + bottom) / 2)); settle # F2, as the layout has it
[ "$(green)" = "0 -1 -1 -1 -1" ] || fail "green over a key that is not remapped: $(green)"

# Shift shows the shifted faces and the label; releasing it returns to the normal state.
xdotool mousemove 10 10; settle
keyboard() { "$pixels" hash "$X" "$((Y + 20))" "$WIDTH" "$((HEIGHT - 20))"; }
label() { "$pixels" count "$((X + 140))" "$((Y + 10))" 100 17 000000; }
xdotool windowfocus --sync "$win"; settle
normal=$(keyboard)
[ "$(label)" = "0 -1 -1 -1 -1" ] || fail "state label shown in the normal state"
xdotool keydown shift; settle
shifted=$(keyboard)
[ "$shifted" != "$normal" ] || fail "Shift did not change the faces"
[ "$(label)" != "0 -1 -1 -1 -1" ] || fail "no state label while Shift is held"
xdotool keyup shift; settle
[ "$(keyboard)" = "$normal" ] || fail "releasing Shift did not bring the normal faces back"
[ "$(label)" = "0 -1 -1 -1 -1" ] || fail "state label still shown after Shift"
# Ctrl while Shift is held keeps the Shift state; releasing Ctrl returns to the normal state.
xdotool keydown shift; settle
xdotool keydown ctrl; settle
[ "$(keyboard)" = "$shifted" ] || fail "Ctrl while Shift is held changed the state"
xdotool keyup ctrl; settle
[ "$(keyboard)" = "$normal" ] || fail "releasing Ctrl did not return to the normal state"
xdotool keyup shift
stop
echo "keyatlas_viewer: ok"
