# Sourced by the system tests that run the emulator against the fake logon host: a temporary
# home and runtime folder, the host on its port, a session file for it, an Xvfb display and
# the emulator started on that file. Expects $build, $bin and $host; sets tmp, pids, port,
# host_pid, display and fail.
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
fail() { echo "FAIL: $*" >&2; [ -f "$tmp/app.out" ] && cat "$tmp/app.out" >&2; cat "$tmp/host.err" >&2 || true; exit 1; }

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_STATE_HOME=$tmp/home/.local/state
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
touch "$tmp/blocker"
export ORVANE_MACHINE_CONFIG=$tmp/blocker/orvane

"$host" USER1 SECRET >"$tmp/host.out" 2>"$tmp/host.err" &
host_pid=$!
pids+=("$host_pid")
port=""
for _ in $(seq 100); do
  port=$(awk '/^PORT/ {print $2}' "$tmp/host.out" 2>/dev/null)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "fake logon host did not start"

printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=False\r\nAutoConnect=True\r\n' \
  "$port" >"$tmp/logon.dcnf"

display=""
for n in $(seq 91 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] && { display=":$n"; break; }
done
[ -n "$display" ] || fail "no Xvfb display"
export DISPLAY=$display
unset QT_QPA_PLATFORM

"$bin" "$tmp/logon.dcnf" >"$tmp/app.out" 2>&1 &
pids+=("$!")
