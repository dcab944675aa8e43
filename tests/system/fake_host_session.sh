#!/usr/bin/env bash
# A display session against the project's fake TN3270 host program, in plain TN3270 and in
# TN3270E with every byte sent on its own: logon screen in, Enter out, next screen in.
set -euo pipefail
build=${1:?build directory}
host="$build/bin/fake_tn3270_host"
probe="$build/bin/tn3270_probe"
work=$(mktemp -d)
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

run() {
  local mode=$1; shift
  "$host" "$@" >"$work/host.out" 2>"$work/host.err" &
  host_pid=$!
  local port=""
  for _ in $(seq 100); do
    port=$(awk '/^PORT/ {print $2}' "$work/host.out" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "$mode: fake host did not start"; exit 1; }
  local flags=()
  [ "$mode" = tn3270e ] && flags=(--tn3270e)
  if ! "$probe" 127.0.0.1 "$port" "${flags[@]}" --enter --expect "FAKE HOST LOGON" --expect "WELCOME" >"$work/probe.out"; then
    echo "$mode: session failed"; cat "$work/probe.out" "$work/host.err"; exit 1
  fi
  wait "$host_pid" || { echo "$mode: fake host script failed"; cat "$work/host.err"; exit 1; }
  host_pid=""
  echo "ok: $mode"
}

run plain
run tn3270e --tn3270e --split
