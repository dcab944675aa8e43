# Sourced by the system tests that drive X programs: a private temporary folder, the
# processes to end at exit, a failure message, and a fresh Xvfb display in DISPLAY.
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed"; exit 1; }

tmp=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAIL: $*" >&2
  for f in app.out host.out host.err; do [ -f "$tmp/$f" ] && cat "$tmp/$f" >&2; done
  exit 1
}
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state
export XDG_RUNTIME_DIR=$tmp/run TMPDIR=$tmp/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
# no machine-wide settings: the machine store's folder cannot exist under a plain file
touch "$tmp/blocker"
export ORVANE_MACHINE_CONFIG=$tmp/blocker/orvane

# start_xvfb FIRST LAST: the first free display number of that range. A display that a
# test started at the same moment took is passed by: its lock file holds the other server.
start_xvfb() {
  local n x
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    x=$!
    pids+=("$x")
    for _ in $(seq 50); do
      kill -0 "$x" 2>/dev/null || break
      [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$x" ] &&
        { export DISPLAY=":$n"; unset QT_QPA_PLATFORM; return 0; }
      sleep 0.1
    done
  done
  fail "no Xvfb display"
}

# wait_window NAME-REGEX → $win
wait_window() {
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$win" ] && return 0
    sleep 0.1
  done
  fail "no window named $1"
}

# x_poll TRIES COMMAND...: COMMAND until it succeeds, every 0.1 s, at most TRIES times.
x_poll() {
  local n=$1
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# x_visible NAME-REGEX: whether a window of that name is visible now.
x_visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# x_dialog NAME-REGEX: the id of the visible window of that name, waited for up to 10 s.
x_dialog() {
  local d
  for _ in $(seq 100); do
    d=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$d" ] && { echo "$d"; return 0; }
    sleep 0.1
  done
  return 1
}
# x_gone NAME-REGEX: waits up to 5 s for the last visible window of that name to close.
x_gone() { x_poll 50 x_hidden "$1"; }
x_hidden() { ! x_visible "$1"; }
