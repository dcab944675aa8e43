#!/usr/bin/env bash
# The About and Support dialogs as a user meets them, under Xvfb, their texts read over the
# accessibility bus, the desktop's URL handler a stand-in that logs each call. The program
# runs from a copy of the build with its own resource file: About shows the texts of that
# version block; a click on a link opens its target exactly once per click and turns it from
# blue to purple, as do Space on a link reached with Tab; a dialog opened again starts blue.
# A second resource file gives Support a file: and an empty target: neither is opened and
# both stay as they were, while the About link of the same run still opens.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x_session.sh"
. "$here/lib/x_accessible.sh"
rcc=$(command -v rcc || echo /usr/lib/qt6/libexec/rcc)
[ -x "$rcc" ] || fail "Qt's rcc is not installed"

mkdir -p "$tmp/path"
printf '#!/bin/sh\nprintf "%%s" "$#" >>"%s"\nprintf " %%s" "$@" >>"%s"\necho >>"%s"\n' \
  "$tmp/opened" "$tmp/opened" "$tmp/opened" >"$tmp/path/xdg-open"
chmod +x "$tmp/path/xdg-open"
: >"$tmp/opened"
export PATH=$tmp/path:$PATH

printf '%s\n' 'ProductName=Orvane Test Build Q7' 'ProductVersion=9.8.7-xvfb' \
  'LegalCopyright=Copyright (C) 2031 A Test Line' 'LegalTrademarks=A trademark line of the test' >"$tmp/version.txt"
# program DIR SED-SCRIPT: the emulator in DIR/bin with a resource file built from the build's
# string table edited by the sed script and the version block above.
program() {
  mkdir -p "$1/bin"
  cp "$build/bin/orvane" "$1/bin/"
  sed "$2" "$build/resources/OrvaneRes/strings.txt" >"$1/strings.txt"
  sed -e "s|>[^<]*/strings.txt<|>$1/strings.txt<|" -e "s|>[^<]*/version.txt<|>$tmp/version.txt<|" \
    "$build/resources/OrvaneRes/OrvaneRes.qrc" >"$1/OrvaneRes.qrc"
  "$rcc" --binary "$1/OrvaneRes.qrc" -o "$1/bin/OrvaneRes.rcc" || fail "rcc failed"
}
string() { awk -F'\t' -v id="$1" '$1 == id {print $2}' "$build/resources/OrvaneRes/strings.txt"; }

# open_dialog LETTER NAME: Help > the item, then the dialog's tree in $tmp/tree.
open_dialog() {
  x_menu_until h "$1" x_visible "^$2\$" || fail "Help > $1 opened no dialog $2"
  sleep 0.5
  x_accessible "$2" >"$tmp/tree"
}
close_dialog() { xdotool key Escape; x_gone "^$1\$" || fail "Escape did not close $1"; }
# at PATH N: field N of the control at PATH in the tree (2 its text, 3 its place).
at() { P=$1 awk -F'\t' -v n="$2" '$1 == ENVIRON["P"] {print $n}' "$tmp/tree"; }
shows() { # shows PATH TEXT: the control shows that text
  [ "$(at "$1" 2)" = "$2" ] || fail "$1 shows '$(at "$1" 2)', not '$2'"
}
area() { at "$1" 3; }
pixels() { # pixels PATH RRGGBB: how many pixels of that colour the control has
  # shellcheck disable=SC2046
  "$build/bin/screen_pixels" count $(area "$1") "$2" | cut -d' ' -f1
}
blue() { [ "$(pixels "$1" 0000ff)" -gt 0 ] && [ "$(pixels "$1" 800080)" = 0 ]; }
purple() { [ "$(pixels "$1" 800080)" -gt 0 ] && [ "$(pixels "$1" 0000ff)" = 0 ]; }
calls() { wc -l <"$tmp/opened"; }
# opened N TARGET: the handler has been called N times, the last time with TARGET alone,
# and no further call comes.
opened() {
  reached() { [ "$(calls)" -ge "$1" ]; }
  x_poll 50 reached "$1" || fail "the link was not opened (call $1)"
  sleep 0.5
  [ "$(calls)" = "$1" ] || { cat "$tmp/opened" >&2; fail "the handler was called $(calls) times, not $1"; }
  [ "$(tail -1 "$tmp/opened")" = "1 $2" ] || fail "the handler got '$(tail -1 "$tmp/opened")', not '1 $2'"
}
click() { read -r x y w h <<<"$(area "$1")"; xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1; }

program "$tmp/plain" ''
x_start_host "$build/bin/fake_tn3270_host"
x_wait_port
x_start_session_bus
x_start_display
x_start_emulator "$tmp/plain"
sleep 2

open_dialog a Orvane
shows Orvane/ctl1401 "Orvane Test Build Q7 $(string 61286)"
shows Orvane/ctl1402 9.8.7-xvfb
shows Orvane/ctl1403 'Copyright (C) 2031 A Test Line'
shows Orvane/ctl1405 'A trademark line of the test'
[ -n "$(at Orvane/ctl1404 2)" ] || fail "About does not describe the system"
about=$(string 10052)
shows Orvane/ctl5215 "$about"
blue Orvane/ctl5215 || fail "the About link is not drawn blue"
click Orvane/ctl5215
opened 1 "$about"
x_poll 20 purple Orvane/ctl5215 || fail "the followed About link did not turn purple"
click Orvane/ctl5215
opened 2 "$about"
close_dialog Orvane
open_dialog a Orvane
blue Orvane/ctl5215 || fail "the About link opened again is not blue"
close_dialog Orvane

open_dialog s Support
support1=$(string 10050) support2=$(string 10051)
shows Support/ctl5208 "$support1"
shows Support/ctl5209 "$support2"
blue Support/ctl5208 && blue Support/ctl5209 || fail "the support links are not drawn blue"
click Support/ctl5208
opened 3 "$support1"
x_poll 20 purple Support/ctl5208 || fail "the first support link did not turn purple"
blue Support/ctl5209 || fail "the second support link changed with the first"
xdotool key Tab space # from the first link to the second
opened 4 "$support2"
x_poll 20 purple Support/ctl5209 || fail "the second support link did not turn purple"
close_dialog Support
kill "$app"
wait "$app" 2>/dev/null || true

# Refused targets: a file: address and nothing at all.
program "$tmp/refused" 's|^\(10050\)\t.*|\1\tfile:///etc/passwd|; s|^\(10051\)\t.*|\1\t|'
x_start_host "$build/bin/fake_tn3270_host"
x_wait_port
x_start_emulator "$tmp/refused"
sleep 2
open_dialog s Support
shows Support/ctl5208 file:///etc/passwd
shows Support/ctl5209 ''
click Support/ctl5208
xdotool key Tab space # the empty link
sleep 1
[ "$(calls)" = 4 ] || { cat "$tmp/opened" >&2; fail "a file: or empty target was opened"; }
blue Support/ctl5208 || fail "the refused file: link did not stay blue"
close_dialog Support
open_dialog a Orvane
click Orvane/ctl5215
opened 5 "$about"
echo "ok: About shows the version block; links open once per click and turn purple; file: and empty targets refused"
