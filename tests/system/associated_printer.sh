#!/usr/bin/env bash
# A display session whose file names a printer session: the display starts the printer
# instance as its child (argument list, no shell: the file name holds a blank and a ';'),
# steers it over its private socket, the fake host sees the printer ask for its LU with
# ASSOCIATE and prints one SCS line to the print file; the printer ends with the display.
set -euo pipefail
build=${1:?build directory}
bin=$(realpath "$build/bin/orvane")
host=$build/bin/fake_associated_host

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
fail() { echo "FAIL: $*" >&2; cat "$tmp/app.out" "$tmp/host.err" >&2 2>/dev/null || true; exit 1; }

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state
export XDG_RUNTIME_DIR=$tmp/run QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
touch "$tmp/blocker"
export ORVANE_MACHINE_CONFIG=$tmp/blocker/orvane

"$host" >"$tmp/host.out" 2>"$tmp/host.err" &
host_pid=$!
pids+=("$host_pid")
port="" printer_port=""
for _ in $(seq 100); do
  port=$(awk '/^PORT/ {print $2}' "$tmp/host.out" 2>/dev/null)
  printer_port=$(awk '/^PRINTER_PORT/ {print $2}' "$tmp/host.out" 2>/dev/null)
  [ -n "$port" ] && [ -n "$printer_port" ] && break # the file may grow between the two reads
  sleep 0.05
done
[ -n "$port" ] && [ -n "$printer_port" ] || fail "fake host did not start"

printer_file="$tmp/the printer;x.pcnf"
printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nSessionType=Printer\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nModelName=IBM-3287-1\r\nTN3270E=True\r\nDeviceName=FAKELU01\r\nConnectViaAssociate=True\r\n[Printer]\r\nPrintTo=File\r\nPrinterFileName=%s\r\n' \
  "$printer_port" "$tmp/printed.prn" >"$printer_file"
printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=True\r\nAutoConnect=True\r\nAssociatedPrinterDefined=True\r\nAssociatedPrinter=%s\r\n' \
  "$port" "$printer_file" >"$tmp/display.dcnf"

ORVANE_QUIT_AFTER_MS=8000 "$bin" "$tmp/display.dcnf" >"$tmp/app.out" 2>&1 &
display_pid=$!
pids+=("$display_pid")

child=""
for _ in $(seq 100); do
  child=$(pgrep -P "$display_pid" -x orvane || true)
  [ -n "$child" ] && break
  sleep 0.05
done
[ -n "$child" ] || fail "the display started no printer child"
pids+=("$child")
args=$(tr '\0' '|' <"/proc/$child/cmdline")
[ "$args" = "$bin|$printer_file|-printer|" ] || fail "printer child arguments: $args"

socket="$XDG_RUNTIME_DIR/orvane/printer-$child"
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || fail "no control socket $socket"
[ "$(stat -c %a "$XDG_RUNTIME_DIR/orvane")" = 700 ] || fail "socket folder not 0700"
[ "$(stat -c %a "$socket")" = 600 ] || fail "socket not 0600"

set +e
wait "$host_pid"
rc=$?
set -e
[ $rc -eq 0 ] || fail "the host did not see the display and its associated printer (exit $rc)"
for _ in $(seq 100); do [ -s "$tmp/printed.prn" ] && break; sleep 0.05; done
[ "$(cat "$tmp/printed.prn")" = "$(printf 'ASSOCIATED PRINTER\r')" ] || fail "print file: $(od -c "$tmp/printed.prn" | head)"

for _ in $(seq 300); do kill -0 "$display_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$display_pid" 2>/dev/null && fail "the display did not end"
for _ in $(seq 100); do kill -0 "$child" 2>/dev/null || break; sleep 0.05; done
kill -0 "$child" 2>/dev/null && fail "the printer child outlived its display"
[ -e "$socket" ] && fail "the control socket was left behind"
echo "ok: printer child started, associated on the host, printed, ended with the display"
