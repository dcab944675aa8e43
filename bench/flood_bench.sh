#!/usr/bin/env bash
# End to end through the real program under Xvfb: the flood host on loopback sends 5,000 full
# 24 x 80 screens and a Read Partition Query; prints the time to the query reply, the key
# latency during a flood, and the resident size of the emulator before and after.
set -euo pipefail
build=${1:-build}
bin=$build/bin/orvane
host=$build/bin/flood_host
screens=${SCREENS:-5000}
command -v Xvfb >/dev/null || { echo "flood_bench: Xvfb is not installed"; exit 1; }
command -v xdotool >/dev/null || { echo "flood_bench: xdotool is not installed"; exit 1; }

tmp=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
fail() { echo "flood_bench: $*" >&2; cat "$tmp/host.out" "$tmp/app.out" >&2 2>/dev/null || true; exit 1; }

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
touch "$tmp/blocker"
export ORVANE_MACHINE_CONFIG=$tmp/blocker/orvane

mkfifo "$tmp/host.in"
"$host" <"$tmp/host.in" >"$tmp/host.out" 2>&1 &
pids+=("$!")
exec 3>"$tmp/host.in"
port=""
for _ in $(seq 100); do
  port=$(awk '/^PORT/ {print $2}' "$tmp/host.out" 2>/dev/null)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "flood host did not start"
printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=False\r\nAutoConnect=True\r\n' \
  "$port" >"$tmp/flood.dcnf"

display=""
for n in $(seq 121 160); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] && { display=":$n"; break; }
done
[ -n "$display" ] || fail "no Xvfb display"
export DISPLAY=$display
unset QT_QPA_PLATFORM

"$bin" "$tmp/flood.dcnf" >"$tmp/app.out" 2>&1 &
app=$!
pids+=("$app")
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name 'Orvane' 2>/dev/null | tail -1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no emulator window"
sleep 4 # connect and negotiate
rss() { awk '/^VmRSS/ {print $2}' "/proc/$app/status"; }
wait_line() {
  for _ in $(seq 600); do grep -q "^$1" "$tmp/host.out" && return 0; sleep 0.05; done
  fail "no $1 line from the host"
}
before=$(rss)
echo "flood $screens" >&3
wait_line FLOOD
sleep 1
after=$(rss)
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
echo key >&3
sleep 0.2 # the flood is under way
xdotool key Return
wait_line LAST
echo quit >&3

read -r _ n secs bytes < <(grep '^FLOOD' "$tmp/host.out")
key=$(awk '/^KEY/ {print $2}' "$tmp/host.out")
awk -v n="$n" -v s="$secs" -v b="$bytes" -v k="$key" -v r0="$before" -v r1="$after" 'BEGIN {
  printf "flood: %d screens of %d bytes answered after %.3f s: %.0f screens/s\n", n, b, s, n / s
  printf "key during a flood: Enter reached the host %.1f ms after the flood began (200 ms of it before the key)\n", k
  printf "resident size: %.1f MB before, %.1f MB after (%+.1f MB)\n", r0 / 1024, r1 / 1024, (r1 - r0) / 1024
}'
