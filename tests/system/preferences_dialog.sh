#!/usr/bin/env bash
# The preferences dialog as a user drives it, under Xvfb against the fake host, its
# controls found over the accessibility bus, the registry a private registry.ini: the rows
# show the stored short names; a row picked with the file dialog, a row cleared and a new
# client path are written to the registry by OK (the cleared letter's value is removed, a
# letter left empty stays absent, a path longer than the dialog's buffer is kept), OK marks
# the session modified, and File > Save stores the changed [General] and [Connection] words.
set -euo pipefail
build=${1:?build directory}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x_session.sh"
. "$here/lib/x_accessible.sh"

registry=$XDG_CONFIG_HOME/orvane/registry.ini
mkdir -p "${registry%/*}" "$tmp/sessions"
for s in a b c; do printf '[Version]\r\nSoftware=Orvane\r\n' >"$tmp/sessions/$s.dcnf"; done
long=$tmp/sessions/$(printf 'x%.0s' $(seq 300)).dcnf
key='SOFTWARE\Quillmark Systems\Orvane TN + SNA Client'
printf '[%s\\Short Names]\r\nA=%s\r\nB=%s\r\nE=%s\r\n' "$key" "$tmp/sessions/a.dcnf" "$tmp/sessions/b.dcnf" "$long" >"$registry"

x_start_session_bus
x_start_host "$build/bin/fake_tn3270_host"
x_wait_port
x_start_display
x_start_emulator "$build" '[General]\r\nBlinkingCursor=False\r\nShowCrosshairs=False\r\nCursorType=Underline\r\nBlink=Blink\r\nBlinkRate=Medium\r\nExitOnDisconnect=False\r\nPromptOnClose=False\r\nSaveOnExit=False\r\n'
sleep 3 # connect, negotiate, first screen
x_focus
title=$(xdotool getwindowname "$win")

x_menu_until s p x_visible '^Preferences$' || fail "Settings > Preferences opened no dialog"
sleep 0.5
P=Preferences
x_accessible "$P" >"$tmp/tree"
row() { awk -F'\t' -v p="$P/ctl5171/$1" 'index($1, p) == 1 {print substr($1, length(p) + 1); exit}' "$tmp/tree"; }
[ "$(row A)" = "\\t$tmp/sessions/a.dcnf" ] || fail "row A shows '$(row A)'"
[ "$(row B)" = "\\t$tmp/sessions/b.dcnf" ] || fail "row B shows '$(row B)'"
[ "$(row C)" = '\t' ] || fail "row C shows '$(row C)'"
# x_click by the row's whole name: the letter and the escaped tab and path.
click_row() { x_click "$P" "$P/ctl5171/$1$(row "$1")" "${2:-1}"; }

# Checks, then the cursor type after the last one; inverse blink, then the blink rate after
# the radio group: each list gets its last entry with End (no pop-up to wait for).
for id in 5110 5210 5123 5128 5130 5127; do x_click "$P" "$P/ctl$id"; done
xdotool key Tab End
x_click "$P" "$P/ctl5115"
xdotool key Tab End
x_click "$P" "$P/ctl5183"
xdotool key ctrl+a
xdotool type --delay 20 /opt/ftp/bin/client
click_row B
x_click "$P" "$P/ctl5058" # Clear
click_row C 2 # a double click opens the file dialog
x_dialog '^Select a Display Session$' >/dev/null || fail "a double click on a row opened no file dialog"
sleep 0.5
xdotool type --delay 20 "$tmp/sessions/c.dcnf"
xdotool key Return
x_gone '^Select a Display Session$' || fail "the file dialog did not take the path"
sleep 0.3
x_accessible "$P" >"$tmp/tree"
[ "$(row C)" = "\\t$tmp/sessions/c.dcnf" ] || fail "row C shows '$(row C)' after the file dialog"
x_click "$P" "$P//ctl1" # OK
x_gone '^Preferences$' || fail "OK did not close the dialog"

short() { x_ini_value "$registry" "$key\\Short Names" "$1"; }
[ "$(x_ini_value "$registry" "$key\\FTP" ClientPath)" = /opt/ftp/bin/client ] || { cat "$registry" >&2; fail "OK did not write ClientPath"; }
[ "$(short A)" = "$tmp/sessions/a.dcnf" ] || fail "short name A is '$(short A)'"
[ "$(short C)" = "$tmp/sessions/c.dcnf" ] || fail "short name C is '$(short C)'"
[ "$(short E)" = "$long" ] || fail "the long short name E was not kept"
! grep -q '^B=' "$registry" || fail "Clear and OK did not remove short name B"
! grep -q '^D=' "$registry" || fail "the empty letter D was written"
x_poll 20 sh -c '[ "$(xdotool getwindowname "$1")" != "$2" ]' _ "$win" "$title" || fail "OK did not mark the session modified ($title)"

saved() { [ "$(x_ini_value "$tmp/session.dcnf" General Blink)" = InverseBlink ]; }
x_menu_until f s saved || { cat "$tmp/session.dcnf" >&2; fail "File > Save did not store Blink=InverseBlink"; }
for want in General/BlinkingCursor=True General/ShowCrosshairs=True General/CursorType=Full General/BlinkRate=Fast \
  General/ExitOnDisconnect=False General/PromptOnClose=True General/SaveOnExit=True \
  Connection/AutoReconnect=True Connection/BeepEnable=False Connection/AcceptEAB=True; do
  section=${want%%/*} word=${want#*/}
  got=$(x_ini_value "$tmp/session.dcnf" "$section" "${word%%=*}")
  [ "$got" = "${word#*=}" ] || { cat "$tmp/session.dcnf" >&2; fail "[$section] ${word%%=*} is '$got', not '${word#*=}'"; }
done
echo "ok: OK wrote the short names (B cleared, C picked, E kept) and ClientPath; Save stored the [General] words"
