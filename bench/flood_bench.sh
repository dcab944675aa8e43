#!/usr/bin/env bash
# End to end through the real program under Xvfb: the flood host on loopback sends 5,000 full
# 24 x 80 screens and a Read Partition Query; prints the time to the query reply, the key
# latency during a flood, whether the window shows the last screen as a calm repaint does,
# and the resident size of the emulator before and after.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
screens=${SCREENS:-5000}
. "$(dirname "$0")/../tests/system/lib/x_session.sh"
command -v xwd >/dev/null || { echo "flood_bench: xwd is not installed"; exit 1; }

mkfifo "$tmp/host.in"
host_stdin=$tmp/host.in x_start_host "$build/bin/flood_host"
exec 3>"$tmp/host.in"
x_wait_port
x_start_display
x_start_emulator "$build"
sleep 4 # connect and negotiate
rss() { awk '/^VmRSS/ {print $2}' "/proc/$app/status"; }
wait_line() {
  for _ in $(seq 600); do grep -q "^$1" "$tmp/host.out" && return 0; sleep 0.05; done
  fail "no $1 line from the host"
}
grab() { sleep 0.5; xwd -silent -id "$win" >"$1"; }

before=$(rss)
echo "flood $screens" >&3
wait_line FLOOD
sleep 1
after=$(rss)
x_focus
echo key >&3
sleep 0.2 # the flood is under way
echo "press $(date +%s%N)" >&3
xdotool key Return
wait_line LAST
grab "$tmp/flooded.xwd"
echo again >&3
wait_line AGAIN
grab "$tmp/calm.xwd"
echo quit >&3
painted="the last screen as a calm repaint shows it"
cmp -s "$tmp/flooded.xwd" "$tmp/calm.xwd" || painted="NOT the window of a calm repaint of the last screen"

read -r _ n secs bytes < <(grep '^FLOOD' "$tmp/host.out")
key=$(awk '/^KEY/ {print $2}' "$tmp/host.out")
awk -v n="$n" -v s="$secs" -v b="$bytes" -v k="$key" -v r0="$before" -v r1="$after" -v p="$painted" 'BEGIN {
  printf "flood: %d screens of %d bytes answered after %.3f s: %.0f screens/s\n", n, b, s, n / s
  printf "key during a flood: Enter reached the host %.1f ms after xdotool was started to press it\n", k
  printf "window after the flood: %s\n", p
  printf "resident size: %.1f MB before, %.1f MB after (%+.1f MB)\n", r0 / 1024, r1 / 1024, (r1 - r0) / 1024
}'
[[ $painted != NOT* ]] || exit 1
