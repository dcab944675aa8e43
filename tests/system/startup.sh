#!/usr/bin/env bash
# Start-up as a user sees it: a program without its resource file refuses to start, and the
# one-shot registry switch "Trace" traces exactly one start into the state folder.
# The program runs on the offscreen platform and quits by itself (ORVANE_QUIT_AFTER_MS).
set -euo pipefail
build=${1:?build directory}
bin=$build/bin/orvane
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export QT_QPA_PLATFORM=offscreen
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The machine store lies below a regular file: no user, not even a superuser, can write it.
touch "$tmp/blocker"
export ORVANE_MACHINE_CONFIG=$tmp/blocker/orvane
export ORVANE_QUIT_AFTER_MS=300

fail() { echo "FAIL: $*" >&2; exit 1; }

run() { # program → output in $out, exit code in $rc
    set +e
    out=$(timeout 30 "$@" 2>&1)
    rc=$?
    set -e
    [ $rc -ne 124 ] || fail "$1 did not quit"
}

# Without OrvaneRes.rcc beside it.
mkdir "$tmp/bare"
cp "$bin" "$tmp/bare/"
run "$tmp/bare/orvane"
[ $rc -ne 0 ] || fail "start without the resource file exited with 0"
grep -qx "Failed to load OrvaneRes.rcc." <<<"$out" || fail "no resource-file message: $out"

# Trace=on in the user store: this start is traced, the switch then reads "No".
store=$XDG_CONFIG_HOME/orvane/registry.ini
log=$XDG_STATE_HOME/orvane/orvane.dbg
mkdir -p "$(dirname "$store")"
printf '[SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client\\Parameters]\r\nTrace=on\r\n' >"$store"
run "$bin"
[ $rc -eq 0 ] || fail "traced start exited with $rc: $out"
[ -f "$log" ] || fail "no orvane.dbg in the state folder"
[ "$(stat -c %a "$log")" = 600 ] || fail "orvane.dbg is not private"
[ "$(stat -c %a "$(dirname "$log")")" = 700 ] || fail "the state folder is not private"
grep -q $'^Trace=No\r$' "$store" || fail "Trace was not rewritten: $(cat "$store")"

line='[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}: \([0-9]+\) '
header="^Orvane Audit File v[0-9.]+"$'\r'"$"
date="^[A-Z][a-z]+day [A-Z][a-z]+ [0-9]{1,2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}"$'\r'"$"
sed -n 1p "$log" | grep -Eq "$header" || fail "bad header: $(sed -n 1p "$log")"
[ "$(sed -n 2p "$log")" = $'\r' ] || fail "no empty line after the header"
sed -n 3p "$log" | grep -Eq "$date" || fail "bad date line: $(sed -n 3p "$log")"
[ "$(sed -n 4p "$log")" = $'\r' ] || fail "no empty line after the date"
for text in 'Linux [0-9]+\.[0-9]+ detected' 'Server version' 'Entering COrvaneApp::ExitInstance\(\)\.\.\.' \
            'Orvane Terminated' '---- FILE CLOSED ----'; do
    grep -Eq "^$line$text"$'\r'"$" "$log" || fail "no line \"$text\" in the log"
done
tail -n 1 "$log" | grep -Eq -- "^$line---- FILE CLOSED ----"$'\r'"$" || fail "the log does not end with its closing line"

# The next start is not traced.
rm "$log"
run "$bin"
[ $rc -eq 0 ] || fail "second start exited with $rc"
[ ! -e "$log" ] || fail "the second start was traced too"
# A session file named by its Linux path, the printer switch after it: the file is loaded
# and the traced log takes its name.
sessions="$tmp/My Sessions"
mkdir -p "$sessions"
printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nAutoConnect=False\r\n' \
    >"$sessions/Host A-printer.pcnf"
printf '[SOFTWARE\\Quillmark Systems\\Orvane TN + SNA Client\\Parameters]\r\nTrace=on\r\n' >"$store"
run "$bin" "$sessions/Host A-printer.pcnf" -printer
[ $rc -eq 0 ] || fail "start with a session file exited with $rc: $out"
named=$XDG_STATE_HOME/orvane/"Host A-printer.dbg"
[ -f "$named" ] || fail "the log is not named after the session file: $(ls "$XDG_STATE_HOME/orvane")"
grep -Eq "^${line}This session is an associated printer"$'\r'"$" "$named" || fail "no printer line in the log"
[ ! -e "$log" ] || fail "orvane.dbg written although a session file was loaded"
echo "startup: ok"
