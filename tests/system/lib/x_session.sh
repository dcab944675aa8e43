# Sourced by the scripts that run the emulator under Xvfb against a local host program:
# on x_display.sh, the host, a display session file and the emulator window.
# Sets port, host_pid, win and app.
. "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"

# x_start_host PROGRAM ARGS...: runs the host (standard input from $host_stdin, default
# /dev/null) with its output in $tmp/host.out and $tmp/host.err; x_wait_port then reads its
# "PORT <n>" line into $port.
x_start_host() {
  "$@" <"${host_stdin:-/dev/null}" >"$tmp/host.out" 2>"$tmp/host.err" &
  host_pid=$!
  pids+=("$host_pid")
}
x_wait_port() {
  port=""
  for _ in $(seq 100); do
    port=$(awk '/^PORT/ {print $2}' "$tmp/host.out" 2>/dev/null)
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  fail "the host did not start"
}

# x_host_passed: waits up to 15 s for the host to end; fails unless it got every record.
x_host_passed() {
  local rc
  for _ in $(seq 150); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
  set +e
  wait "$host_pid"
  rc=$?
  set -e
  [ $rc -eq 0 ] || fail "the host did not get the expected records (exit $rc)"
}

# x_start_display: an Xvfb display of its own, exported as DISPLAY.
x_start_display() { start_xvfb 211 259; } # xvfb-run -a takes :99 and up

# x_start_emulator BUILD [MORE]: a plain TN3270 session file for 127.0.0.1:$port (with the
# printf text MORE after its connection section), the emulator started on it (pid in $app)
# with the words of $x_emulator_args before the file, and its shown window in $win.
x_start_emulator() {
  printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=False\r\nAutoConnect=True\r\n'"${2:-}" \
    "$port" >"$tmp/session.dcnf"
  # shellcheck disable=SC2086
  "$1/bin/orvane" ${x_emulator_args:-} "$tmp/session.dcnf" >"$tmp/app.out" 2>&1 &
  app=$!
  pids+=("$app")
  wait_window 'Orvane'
}

# x_focus: keyboard focus to the emulator window.
x_focus() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3
}

# x_menu_until MENU ITEM CHECK...: opens menu alt+MENU of the session window, picks ITEM and
# waits up to 3 s for CHECK; a menu that opened too slowly for ITEM is closed and tried again.
x_menu_until() {
  local menu=$1 item=$2
  shift 2
  for _ in 1 2 3; do
    x_focus
    xdotool key "alt+$menu"
    sleep 0.5
    xdotool key "$item"
    x_poll 30 "$@" && return 0
    xdotool key Escape Escape
  done
  return 1
}

# x_ini_value FILE SECTION KEY: the key's value in that section of an INI file (CR LF or LF).
x_ini_value() {
  S="[$2]" K=$3 awk -F= '{sub(/\r$/, "")} /^\[/ {in_s = ($0 == ENVIRON["S"])}
    in_s && $1 == ENVIRON["K"] {print substr($0, length(ENVIRON["K"]) + 2)}' "$1"
}
