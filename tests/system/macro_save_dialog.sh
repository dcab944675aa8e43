#!/usr/bin/env bash
# Recording a macro as a user does, under Xvfb against the fake TN3270 host: Macro > Start
# Recording, type "hi", Macro > Stop Recording opens the save dialog; its continue button
# keeps recording ("!" is typed), the next stop opens it again, and a name with Enter
# saves: the .mac file holds the description, "Xy", the three character records and the
# end record, it is 0600, and the recording's temporary file is gone.
set -euo pipefail
build=${1:?build directory}
. "$(dirname "$0")/lib/x_session.sh"
mkdir -p "$tmp/macros"
x_start_host "$build/bin/fake_tn3270_host"
x_wait_port
x_start_display
x_start_emulator "$build" "[Macro]\r\nMacroFilePath=$tmp/macros/\r\n"
sleep 3 # connect, negotiate, logon screen
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3


xdotool key --delay 100 alt+m r
sleep 0.5
xdotool type --delay 60 hi
xdotool key --delay 100 alt+m e
d=$(x_dialog '^Save Macro$') || fail "stopping the recording opened no save dialog"
xdotool windowfocus --sync "$d" 2>/dev/null || true
xdotool key alt+r
x_gone '^Save Macro$' || fail "the continue button did not close the dialog"
[ -z "$(ls -A "$tmp/macros")" ] || fail "continuing saved a file"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool type --delay 60 '!'
xdotool key --delay 100 alt+m e
d=$(x_dialog '^Save Macro$') || fail "the second stop opened no save dialog"
xdotool windowfocus --sync "$d" 2>/dev/null || true
xdotool type --delay 40 Greeting
xdotool key Tab
xdotool type --delay 40 'Says hi'
xdotool key Return
x_gone '^Save Macro$' || fail "Save did not close the dialog"

mac=$tmp/macros/Greeting.mac
for _ in $(seq 30); do [ -s "$mac" ] && break; sleep 0.1; done
[ -f "$mac" ] || fail "no macro file: $(ls -A "$tmp/macros")"
python3 - "$mac" <<'PY' || fail "the macro file's bytes are wrong"
import sys
data = open(sys.argv[1], "rb").read()
want = (b"Says hi\0", b"Xy",
        b"h\0\0\0\0\0\0\0" + b"i\0\0\0\0\0\0\0" + b"!\0\0\0\0\0\0\0" + b"\xff" * 8)
ok = data[:8] == want[0] and data[256:258] == want[1] and data[258:] == want[2]
if not ok:
    print(repr(data[:8]), repr(data[256:]), file=sys.stderr)
sys.exit(0 if ok else 1)
PY
[ "$(stat -c %a "$mac")" = 600 ] || fail "the macro file is $(stat -c %a "$mac"), not 600"
! ls "$TMPDIR"/qmk* >/dev/null 2>&1 || fail "the recording's temporary file stayed behind"
echo "ok: recording stopped into the save dialog, continued, and saved byte for byte"
