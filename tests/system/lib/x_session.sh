# Sourced by the scripts that run the emulator under Xvfb against a local host program:
# a private home, an Xvfb display, the host, a display session file and the emulator window.
# Sets tmp, pids, port, win and app; the caller's EXIT trap (x_cleanup) ends what was started.

tmp=$(mktemp -d)
pids=()
x_cleanup() {
  exec 3>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap x_cleanup EXIT INT TERM
fail() {
  echo "FAIL: $*" >&2
  cat "$tmp/app.out" "$tmp/host.out" "$tmp/host.err" >&2 2>/dev/null || true
  exit 1
}

command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 1; }

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
touch "$tmp/blocker"
export ORVANE_MACHINE_CONFIG=$tmp/blocker/orvane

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

# x_start_display: an Xvfb display of its own, exported as DISPLAY.
x_start_display() {
  local n
  for n in $(seq 200 259); do # xvfb-run -a takes :99 and up
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=("$!")
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"
      unset QT_QPA_PLATFORM
      return 0
    fi
  done
  fail "no Xvfb display"
}

# x_start_emulator BUILD: a plain TN3270 session file for 127.0.0.1:$port, the emulator
# started on it (pid in $app) and its shown window in $win.
x_start_emulator() {
  printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=False\r\nAutoConnect=True\r\n' \
    "$port" >"$tmp/session.dcnf"
  "$1/bin/orvane" "$tmp/session.dcnf" >"$tmp/app.out" 2>&1 &
  app=$!
  pids+=("$app")
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name 'Orvane' 2>/dev/null | tail -1) && [ -n "$win" ] && return 0
    sleep 0.1
  done
  fail "no emulator window"
}

# x_focus: keyboard focus to the emulator window.
x_focus() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3
}
