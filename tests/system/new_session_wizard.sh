#!/usr/bin/env bash
# The new-session wizard under Xvfb, driven with xdotool, while the running session stays
# connected to a TN3270E host with responses in CCSID 500: File > New Session with the
# defaults and host name "h", saved as New.dcnf, writes the new file's keys and opens
# "Orvane - New"; the running session's file and title stay as they were, and it answers
# the host (positive response, Read Buffer in its own code page) while Save As is open and
# after a Cancel. Settings > Session with OK and no change leaves it connected and unmarked.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
. "$(dirname "$0")/lib/x_session.sh"

mkfifo "$tmp/host.in"
host_stdin=$tmp/host.in x_start_host "$build/bin/wizard_session_host"
exec 3>"$tmp/host.in"
x_wait_port
x_start_display

mkdir -p "$tmp/sessions"
running=$tmp/sessions/Running.dcnf
printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=True\r\nResponses=True\r\nHostCodePageID=10008\r\nAutoConnect=True\r\n[General]\r\nSaveOnExit=False\r\n' \
  "$port" >"$running"
cp "$running" "$tmp/running.before"
"$build/bin/orvane" "$running" >"$tmp/app.out" 2>&1 &
app=$!
pids+=("$app")

focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.3; }
probes=0
probe() { # probe WHEN: the running session answers Read Buffer in CCSID 500, responses on
  probes=$((probes + 1))
  echo probe >&3
  for _ in $(seq 200); do grep -q "^PROBE $probes " "$tmp/host.out" && break; sleep 0.05; done
  grep -q "^PROBE $probes answered" "$tmp/host.out" || fail "$1: the running session did not answer"
  local recs
  recs=$(awk -v n="$probes" '/^PROBE/ {p = ($2 == n)} p && /^REC/' "$tmp/host.out")
  local seq
  seq=$(printf '%02X' $((probes + 1)))
  grep -q "REC 02 00 00 00 $seq 00" <<<"$recs" || fail "$1: no positive response: $recs"
  grep -q "1D [0-9A-F][0-9A-F] C1 4A 5A B0 C2" <<<"$recs" || fail "$1: the screen came back in another code page: $recs"
}

win=$(x_dialog '^Orvane - Running$') || fail "no emulator window"
sleep 3 # connect, negotiate, the first screen and its response
probe "before the wizard"

# the wizard with its defaults and host name "h"
focus "$win"
xdotool key --delay 150 alt+f Return # New Session, the first item ("n" is also Open in New Window)
wiz=$(x_dialog "^Create a new session$") || { for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done; fail "File > New Session opened no wizard"; }
focus "$wiz"
xdotool key Return # display session
sleep 0.3
xdotool key Return # TN3270
sleep 0.3
xdotool type --delay 50 h
xdotool key Return
sleep 0.3
xdotool key Return # connect automatically: yes
sleep 0.3
xdotool key Return # exit on disconnect: no; Finish
summary=$(x_dialog '^New Session Summary$') || fail "Finish showed no summary"
focus "$summary"
xdotool key Return
save=$(x_dialog '^Save Session As$') || fail "the summary's OK opened no Save As"
probe "while Save As is open"
focus "$save"
xdotool key ctrl+a
xdotool type --delay 20 "$tmp/sessions/New.dcnf"
xdotool key Return
x_gone '^Save Session As$' || fail "Save As did not close"
new=$tmp/sessions/New.dcnf
[ -f "$new" ] || fail "no New.dcnf: $(ls "$tmp/sessions")"
key() { tr -d '\r' <"$new" | awk -F= -v s="[$1]" -v k="$2" '$0 == s {in_s = 1; next} /^\[/ {in_s = 0} in_s && $1 == k {print substr($0, length(k) + 2)}'; }
[ "$(key Connection SessionType)" = Display ] || fail "SessionType is '$(key Connection SessionType)'"
[ "$(key Connection Connection)" = TN3270 ] || fail "Connection is '$(key Connection Connection)'"
[ "$(key Connection HostName)" = h ] || fail "HostName is '$(key Connection HostName)'"
[ "$(key Connection AutoConnect)" = True ] || fail "AutoConnect is '$(key Connection AutoConnect)'"
[ "$(key General ExitOnDisconnect)" = False ] || fail "ExitOnDisconnect is '$(key General ExitOnDisconnect)'"
x_dialog '^Orvane - New$' >/dev/null || fail "no window 'Orvane - New' for the new session"
pkill_new=$(xdotool search --name '^Orvane - New$' getwindowpid 2>/dev/null | head -1 || true)
[ -n "$pkill_new" ] && pids+=("$pkill_new")
cmp -s "$running" "$tmp/running.before" || fail "the running session's file changed"
x_dialog '^Orvane - Running$' >/dev/null || fail "the running session's title changed: $(xdotool getwindowname "$win")"
probe "after the new session was saved"

# a second run: Save As cancelled, then the wizard cancelled
focus "$win"
xdotool key --delay 150 alt+f Return # New Session, the first item ("n" is also Open in New Window)
wiz=$(x_dialog '^Create a new session$') || fail "the second New Session opened no wizard"
focus "$wiz"
for _ in 1 2 3 4 5; do xdotool key Return; sleep 0.3; done
summary=$(x_dialog '^New Session Summary$') || fail "the second Finish showed no summary"
focus "$summary"
xdotool key Return
save=$(x_dialog '^Save Session As$') || fail "the second summary opened no Save As"
focus "$save"
xdotool key Escape
x_gone '^Save Session As$' || fail "Escape did not cancel Save As"
probe "after Save As was cancelled"
focus "$win"
xdotool key --delay 150 alt+f Return # New Session, the first item ("n" is also Open in New Window)
wiz=$(x_dialog '^Create a new session$') || fail "the third New Session opened no wizard"
focus "$wiz"
xdotool key Escape
x_gone '^Create a new session$' || fail "Escape did not cancel the wizard"
probe "after the wizard was cancelled"
written=$(find "$tmp/sessions" -maxdepth 1 \( -name '*.dcnf' -o -name '*.pcnf' \) -printf '%f\n' | sort | tr '\n' ' ')
[ "$written" = "New.dcnf Running.dcnf " ] || fail "a cancelled wizard wrote: $written"
cmp -s "$running" "$tmp/running.before" || fail "the running session's file changed after the cancels"

# Settings > Session, OK without a change: still connected, title unmarked
focus "$win"
xdotool key --delay 100 alt+s s
settings=$(x_dialog '^TN3270 Settings$') || fail "Settings > Session opened no TN3270 dialog"
focus "$settings"
xdotool key Return
x_gone '^TN3270 Settings$' || fail "OK did not close the settings dialog"
x_dialog '^Orvane - Running$' >/dev/null || fail "OK without a change marked the title: $(xdotool getwindowname "$win")"
probe "after the settings dialog's OK"
echo "ok: the wizard wrote New.dcnf and opened it; the running session kept its file, title, code page and responses"
