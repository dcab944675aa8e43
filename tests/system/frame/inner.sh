#!/usr/bin/env bash
# Runs inside the X server that ../frame_title.sh starts.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=""
cleanup() {
    local status=$?
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
fail() { echo "frame_title: $*" >&2; exit 1; }

export HOME=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
export ORVANE_MACHINE_CONFIG=$work/machine
mkdir -p "$work/sessions"
printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nSessionType=Display\r\nHostName=127.0.0.1\r\nAutoConnect=False\r\n[ScreenFont]\r\nAutoFontSize=True\r\n' \
    > "$work/sessions/Host.dcnf"

"$build/bin/orvane" "$work/sessions/Host.dcnf" >"$work/out.txt" 2>&1 &
pid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Orvane - Host$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "the program ended"; }
    sleep 0.1
done
[ -n "$window" ] || { xdotool search --name 'Orvane' getwindowname %@ 2>/dev/null >&2 || true; fail "no window titled 'Orvane - Host'"; }
xprop -id "$window" WM_NAME | grep -q '"Orvane - Host"' || fail "WM_NAME is not 'Orvane - Host'"

# The frame's rows, top to bottom: menu bar and tool bar, the black screen, the OIA line in
# the OIA colour, the OIA strip and the status bar. Painting may still be on its way.
shown=""
for _ in $(seq 20); do
    xwd -silent -id "$window" >"$work/frame.xwd"
    if python3 "$here/frame_rows.py" "$work/frame.xwd" 2>"$work/rows.txt"; then shown=yes; break; fi
    sleep 0.25
done
[ -n "$shown" ] || fail "the frame does not show its bars and the OIA line: $(cat "$work/rows.txt")"

# The File menu opens as a window of its own.
windows() { xwininfo -root -children | grep -c '"' || true; }
before=$(windows)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+f
opened=""
for _ in $(seq 50); do
    [ "$(windows)" -gt "$before" ] && { opened=yes; break; }
    sleep 0.1
done
[ -n "$opened" ] || fail "Alt+F opened no menu"
xdotool key Escape
sleep 0.2

# View > Tool Bar hides the tool bar: the configuration is modified and the title says so.
xdotool key --window "$window" alt+v t
for _ in $(seq 50); do
    xprop -id "$window" WM_NAME | grep -q '"Orvane - Host \*"' && exit 0
    sleep 0.1
done
fail "the title did not gain ' *' after the tool bar was hidden ($(xprop -id "$window" WM_NAME))"
