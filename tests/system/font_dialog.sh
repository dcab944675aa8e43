#!/usr/bin/env bash
# The font dialog as a user drives it, under Xvfb against the fake host, its controls read
# over the accessibility bus: the family list holds only fixed-pitch families (as
# fontconfig judges them) and no proportional family that is installed, and the style list
# of the family chosen only upright styles lighter than semi-bold; with the window following
# the font, Apply of another family and a larger cell height resizes the frame at
# once, while the dialog is still open; OK closes, and File > Save writes the chosen face,
# its weight, the cell height and both size couplings to the session file.
set -euo pipefail
build=${1:?build directory}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x_session.sh"
. "$here/lib/x_accessible.sh"
command -v fc-match >/dev/null || fail "fontconfig is not installed"

x_start_session_bus
x_start_host "$build/bin/fake_tn3270_host"
x_wait_port
x_start_display
x_start_emulator "$build" '[Window]\r\nAutoWindowSize=True\r\n'
sleep 3 # connect, negotiate, first screen
x_focus

size() { xdotool getwindowgeometry "$win" | awk '/Geometry:/ {print $2}'; }
# fc_is_fixed FAMILY: fontconfig's face for the family is monospaced (100) or a cell font (110).
# (A name is escaped: "-", ":" and "," have meanings in a fontconfig pattern.)
fc_escape() { sed 's/[-:,\\]/\\&/g' <<<"$1"; }
fc_is_fixed() {
  local s
  s=$(fc-match -f '%{spacing}' "$(fc_escape "$1")")
  [ -n "$s" ] && [ "$s" -ge 100 ]
}

before=$(size)
x_menu_until s f x_visible '^Font$' || fail "Settings > Font opened no dialog"
sleep 0.5
x_accessible Font >"$tmp/font.tree" || fail "the dialog cannot be read over the accessibility bus"
families=$(awk -F'\t' '$1 ~ /^Font\/ctl1136\// {sub(/^Font\/ctl1136\//, "", $1); print $1}' "$tmp/font.tree")
[ -n "$families" ] || fail "the family list is empty"
while IFS= read -r f; do
  fc_is_fixed "$f" || fail "the family list holds \"$f\", which is not fixed pitch"
done <<<"$families"
proportional=0
while IFS= read -r f; do
  fc_is_fixed "$f" && continue
  proportional=$((proportional + 1))
  ! grep -qxF "$f" <<<"$families" || fail "the proportional family \"$f\" is listed"
done < <(fc-list : family | cut -d, -f1 | sort -u)
[ "$proportional" -gt 0 ] || fail "no proportional family is installed to be left out"

# Another family than the one shown: the first, or the second when the first is shown.
shown_face=$(awk -F'\t' '$1 ~ /^Font\/ctl1136\// && $4 == "selected" {sub(/^Font\/ctl1136\//, "", $1); print $1}' "$tmp/font.tree")
first=$(sed -n 1p <<<"$families")
if [ "$shown_face" = "$first" ]; then
  choice=$(sed -n 2p <<<"$families")
  xdotool key Home Down
else
  choice=$first
  xdotool key Home
fi
[ -n "$choice" ] || fail "only one family is listed"
sleep 0.3
x_accessible Font >"$tmp/font.tree"
P="Font/ctl1136/$choice" awk -F'\t' '$1 == ENVIRON["P"] && $4 == "selected" {found = 1} END {exit !found}' "$tmp/font.tree" ||
  fail "$choice was not selected"
# Its styles are upright and lighter than semi-bold (fontconfig: slant 0, weight below 180).
styles=$(awk -F'\t' '$1 ~ /^Font\/ctl1137\// {sub(/^Font\/ctl1137\//, "", $1); print $1}' "$tmp/font.tree")
[ -n "$styles" ] || fail "$choice has no style listed"
while IFS= read -r s; do
  read -r slant weight <<<"$(fc-match -f '%{slant} %{weight}' "$(fc_escape "$choice"):style=$(fc_escape "$s")")"
  [ "$slant" = 0 ] && [ "$weight" -lt 180 ] || fail "the style list of $choice holds \"$s\" (slant $slant, weight $weight)"
done <<<"$styles"
xdotool key Tab Tab ctrl+a
xdotool type --delay 40 24
x_click Font Font//ctl1026 # Apply
resized() { [ "$(size)" != "$before" ]; }
x_poll 30 resized || fail "Apply did not resize the frame ($before)"
after=$(size)
[ "${after%x*}" -gt "${before%x*}" ] && [ "${after#*x}" -gt "${before#*x}" ] || fail "the frame went from $before to $after"
x_dialog '^Font$' >/dev/null || fail "Apply closed the dialog"
xdotool key Return
x_gone '^Font$' || fail "OK did not close the dialog"

value() { x_ini_value "$tmp/session.dcnf" "$1" "$2"; }
saved() { [ "$(value ScreenFont FontName)" = "$choice" ]; }
x_menu_until f s saved || { cat "$tmp/session.dcnf" >&2; fail "File > Save did not store FontName=$choice"; }
[ "$(value ScreenFont CharHeight)" = 24 ] || fail "CharHeight is '$(value ScreenFont CharHeight)', not 24"
[ "$(value ScreenFont AutoFontSize)" = False ] || fail "AutoFontSize is '$(value ScreenFont AutoFontSize)'"
[ "$(value Window AutoWindowSize)" = True ] || fail "AutoWindowSize is '$(value Window AutoWindowSize)'"
weight=$(value ScreenFont FontWeight)
[ -n "$weight" ] && [ "$weight" -ge 100 ] && [ "$weight" -lt 600 ] || fail "FontWeight is '$weight'"
echo "ok: $(wc -l <<<"$families") fixed-pitch families, $proportional proportional left out; Apply of $choice at 24 resized $before to $after; saved"
