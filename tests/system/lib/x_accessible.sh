# Sourced after x_display.sh by the scripts that read a dialog's controls from outside: a
# private session bus, on which the accessibility bus is started on demand, and Qt told to
# publish its widgets there. x_accessible WINDOW... prints what accessible_tree.py reads.
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import dbus" 2>/dev/null || fail "python3-dbus is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi2-core is not installed"

x_start_session_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*}
  pids+=("${out##*$'\n'}")
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

x_accessible() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../accessible_tree.py" "$@"
}

# x_click WINDOW PATH [N]: N left clicks (1, 2 for a double click) on the control at PATH of
# the tree above, half-way down and at most 20 pixels in from its left edge (a list row may
# be wider than the list shows).
x_click() {
  local x y w h
  read -r x y w h <<<"$(x_accessible "$1" | P=$2 awk -F'\t' '$1 == ENVIRON["P"] {print $3; exit}')"
  [ -n "${h:-}" ] || fail "no control $2 in $1"
  xdotool mousemove $((x + (w / 2 < 20 ? w / 2 : 20))) $((y + h / 2)) click --repeat "${3:-1}" --delay 80 1
}
