#!/usr/bin/env bash
# The keyboard-map editor as a user drives it, under Xvfb: a change closed without saving
# leaves the map byte for byte and ends with 1 (not saved); Save As refuses the programs' own
# file names and asks before replacing another map; in a read-only folder the save
# is refused with its message and the editor never ends with 0 (saved). The read-only case
# runs as the user nobody, since the superuser writes into read-only folders.
set -euo pipefail
build=${1:?build directory}
editor=$build/bin/keyscribe
. "$(dirname "$0")/lib/x_display.sh"
chmod 755 "$tmp"
start_xvfb 181 210
caption='^Keyboard Map Editor$'

as_user() { # runs the command as nobody when started as the superuser
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent XDG_RUNTIME_DIR= "$@"
  else
    "$@"
  fi
}
# count_windows → number of visible windows with the editor's caption
count_windows() { xdotool search --onlyvisible --name "$caption" 2>/dev/null | wc -l; }
wait_count() { # N: until N such windows are shown
  for _ in $(seq 100); do [ "$(count_windows)" -eq "$1" ] && return 0; sleep 0.1; done
  fail "expected $1 editor windows, saw $(count_windows)"
}
key() { # to the newest editor window
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "$caption" | tail -1)" 2>/dev/null || true
  xdotool key "$@"
  sleep 0.3
}
# change: unassign the first function (PF1 of the default map), which the dialog opens on
change() { key alt+u; }
finish() { # → $rc of the editor
  set +e
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  wait "$app"
  rc=$?
  set -e
}

maps=$tmp/maps
mkdir -p "$maps"
# /n writes the default map; closing unchanged saves nothing.
"$editor" /p "$maps" /n >"$tmp/app.out" 2>&1 &
app=$!
pids+=("$app")
wait_count 1
key Escape
finish
[ "$rc" -eq 1 ] || fail "closing an unchanged new map gave $rc"
cp "$maps/__Default.kmp" "$maps/Ops.kmp"
cp "$maps/Ops.kmp" "$tmp/Ops.before"

# A change, then Close and No: the file stays as it was, the code is "not saved".
"$editor" /p "$maps" /e Ops.kmp >"$tmp/app.out" 2>&1 &
app=$!
pids+=("$app")
wait_count 1
change
key Escape
wait_count 2 # the question whether to save shows that the map was changed
key alt+n
finish
[ "$rc" -eq 1 ] || fail "close without saving gave $rc"
cmp -s "$tmp/Ops.before" "$maps/Ops.kmp" || fail "close without saving changed the map"

# Save As refuses the names the programs delete themselves, asks before replacing another
# map, and a save under a new name ends with the saved code.
name_as() { # types $1 into the name dialog that Save As opens
  key alt+a
  wait_count 2
  key ctrl+a
  xdotool type --delay 20 "$1"
  key Return
}
"$editor" /p "$maps" /n >"$tmp/app.out" 2>&1 &
app=$!
pids+=("$app")
wait_count 1
change
for reserved in tmp.kmp __Default; do
  name_as "$reserved"
  wait_count 2 # the message that the name is refused
  key Return
  wait_count 1
done
[ ! -e "$maps/tmp.kmp" ] || fail "Save As wrote tmp.kmp"
name_as Ops
wait_count 2 # the question whether to replace Ops
key alt+n
wait_count 1
cmp -s "$tmp/Ops.before" "$maps/Ops.kmp" || fail "Save As replaced Ops without asking"
name_as Fresh
wait_count 1
key Escape
finish
[ "$rc" -eq 0 ] || fail "a map saved under a new name gave $rc"
[ -s "$maps/Fresh.kmp" ] || fail "Save As did not write Fresh.kmp"

# A read-only folder: Yes to saving is refused, the map stays, the code is never 0.
ro=$tmp/readonly
mkdir -p "$ro"
cp "$tmp/Ops.before" "$ro/Ops.kmp"
# The map itself may be written by the user; only its folder is read-only.
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$ro/Ops.kmp"
chmod 555 "$ro"
as_user "$editor" /p "$ro" /e Ops.kmp >"$tmp/app.out" 2>&1 &
app=$!
pids+=("$app")
wait_count 1
change
key Escape
wait_count 2
key alt+y
wait_count 2 # the message that the map could not be saved
key Return
wait_count 1
key Escape
wait_count 2
key alt+n
finish
[ "$rc" -ne 0 ] || fail "a save into a read-only folder ended with the saved code"
[ "$rc" -eq 1 ] || fail "the editor ended with $rc"
cmp -s "$tmp/Ops.before" "$ro/Ops.kmp" || fail "the read-only map was changed"
[ "$(ls -A "$ro")" = "Ops.kmp" ] || fail "files were left in the read-only folder: $(ls -A "$ro")"
echo "keyscribe_editor: ok"
