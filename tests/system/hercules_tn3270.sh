#!/usr/bin/env bash
# A display session against a real TN3270 server: Hercules with one 3270 device and no
# operating system answers a connect with its logo screen, which must come through.
set -euo pipefail
build=${1:?build directory}
probe="$build/bin/tn3270_probe"
command -v hercules >/dev/null || { echo "hercules is not installed"; exit 1; }
[ -x "$probe" ] || { echo "missing $probe"; exit 1; }

work=$(mktemp -d)
herc_pid=""
cleanup() {
  if [ -n "$herc_pid" ]; then
    kill "$herc_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$herc_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$herc_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_hercules() {
  local port=$1
  cat >"$work/hercules.cnf" <<CNF
CPUSERIAL 000611
CPUMODEL  3090
MAINSIZE  2
XPNDSIZE  0
NUMCPU    1
ARCHMODE  S/370
CNSLPORT  127.0.0.1:$port
PANRATE   SLOW
0010      3270
CNF
  (cd "$work" && exec hercules -d -f hercules.cnf >"$work/hercules.log" 2>&1 </dev/null) &
  herc_pid=$!
  for _ in $(seq 100); do
    grep -q "Waiting for console connection on port $port" "$work/hercules.log" 2>/dev/null && return 0
    kill -0 "$herc_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

started=""
for _ in 1 2 3; do
  port=$((20000 + RANDOM % 40000))
  port_is_free "$port" || continue
  if start_hercules "$port"; then started=yes; break; fi
  kill "$herc_pid" 2>/dev/null || true; wait "$herc_pid" 2>/dev/null || true; herc_pid=""
done
[ -n "$started" ] || { echo "hercules did not start"; cat "$work/hercules.log" 2>/dev/null; exit 1; }

if ! "$probe" 127.0.0.1 "$port" --expect "Hercules" --expect "Device number" --timeout 10000 >"$work/probe.out"; then
  echo "session did not receive the Hercules screen"; cat "$work/probe.out"; exit 1
fi
grep -q "STATE: connection 2 session 4" "$work/probe.out" || { echo "session not in LU-LU state"; cat "$work/probe.out"; exit 1; }
head -c 300 "$work/probe.out"; echo
echo "ok: connected, negotiated TN3270 and received the Hercules logo screen"
