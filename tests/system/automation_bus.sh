#!/usr/bin/env bash
# An automation client on a private session bus: the bus starts the emulator from the
# build's service file; the client is refused sets of read-only properties, of TraceFile
# under its policy switch and of values of the wrong type, opens and saves a session file
# named with its extension in another case and reads it back, then opens a session file
# against the fake logon host, connects, waits for the logon, fills both fields, sends Enter
# as a key string, reads the welcome screen, times a wait on a silent host while a second
# client reads the screen, sends PF3 and quits. The host checks both records.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/x_session.sh"
command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed"
/usr/bin/python3 -c "import dbus" 2>/dev/null || fail "python3-dbus is not installed"

x_start_host "$build/bin/fake_logon_host" USER1 SECRET
x_wait_port
x_start_display
printf '[Version]\r\nSoftware=Orvane\r\n[Connection]\r\nConnection=TN3270\r\nHostName=127.0.0.1\r\nPortNumber=%s\r\nTN3270E=False\r\nAutoConnect=False\r\n' \
  "$port" >"$tmp/session.dcnf"
# the tracing policy switch is on, so a set of TraceFile is refused
mkdir -p "$XDG_CONFIG_HOME/orvane"
printf '[%s]\r\nTraceDisable=dword:00000001\r\n' \
  'Software\Microsoft\Windows\CurrentVersion\Group Policy Objects\LocalUser\Software\Policies\Quillmark\Orvane' \
  >"$XDG_CONFIG_HOME/orvane/registry.ini"
sed "s|@SERVICES@|$build/share/dbus-1/services|" >"$tmp/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <servicedir>@SERVICES@</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-run-session --config-file="$tmp/bus.conf" -- /usr/bin/python3 "$here/automation_bus_client.py" "$tmp/session.dcnf" \
  >"$tmp/client.out" 2>&1 || { cat "$tmp/client.out" >&2; fail "the automation client failed"; }
cat "$tmp/client.out"

x_host_passed
echo "ok: an automation client on the session bus logged on and quit"
