#!/usr/bin/env python3
"""Drives the emulator's automation objects on the session bus (see automation_bus.sh)."""
import os
import sys
import threading
import time

import dbus

NAME = "com.quillmark.OrvaneTerm"
APP, SESSION, SCREEN = "/com/quillmark/OrvaneTerm", "/com/quillmark/OrvaneTerm/Session", \
    "/com/quillmark/OrvaneTerm/Session/Screen"
PROPS = "org.freedesktop.DBus.Properties"


def check(cond, text):
    if not cond:
        print("FAIL:", text, file=sys.stderr)
        sys.exit(1)


def objects(bus, name):
    def obj(path, iface):
        return dbus.Interface(bus.get_object(name, path), iface)
    return (obj(APP, NAME + ".Application"), obj(SESSION, NAME + ".Session"), obj(SCREEN, NAME + ".Screen"),
            obj(APP, PROPS), obj(SCREEN, PROPS))


def refused_sets(bus):
    """Read-only properties and values of the wrong type are refused with their error and change nothing."""
    read_only, wrong_type = "org.freedesktop.DBus.Error.PropertyReadOnly", "org.freedesktop.DBus.Error.InvalidArgs"
    cases = [
        (APP, "Application", "FullName", dbus.String("/bin/false"), read_only),
        (APP, "Application", "Name", dbus.String("x"), read_only),
        (APP, "Application", "ActiveSession", dbus.ObjectPath(APP), read_only),
        (SESSION, "Session", "Connected", dbus.Boolean(True), read_only),
        (SESSION, "Session", "TraceFile", dbus.Boolean(True), read_only),
        (SCREEN, "Screen", "Rows", dbus.Int16(12), read_only),
        (SCREEN, "Screen", "Cols", dbus.Int16(40), read_only),
        (APP, "Application", "TimeoutValue", dbus.String("5000"), wrong_type),
        (APP, "Application", "Visible", dbus.String("true"), wrong_type),
        (SESSION, "Session", "PortNumber", dbus.String("23"), wrong_type),
        (SCREEN, "Screen", "Col", dbus.Int32(5), wrong_type),
        (SESSION, "Session", "ServerName", dbus.Int32(7), wrong_type),
        (SESSION, "Session", "LUName", dbus.Int16(1), wrong_type),
        (SCREEN, "Screen", "CursorType", dbus.Boolean(True), wrong_type),
    ]
    for path, iface, prop, value, error in cases:
        props = dbus.Interface(bus.get_object(NAME, path), PROPS)
        before = props.Get(NAME + "." + iface, prop)
        try:
            props.Set(NAME + "." + iface, prop, value)
            check(False, "%s took %r" % (prop, value))
        except dbus.DBusException as e:
            check(e.get_dbus_name() == error, "%s: %s instead of %s" % (prop, e.get_dbus_name(), error))
        check(props.Get(NAME + "." + iface, prop) == before, "%s changed on a refused set" % prop)


def read_host(path):
    with open(path, encoding="latin-1") as f:
        return [line.strip() for line in f if line.startswith("HostName=")]


def other_case_round_trip(sess, folder):
    """Open and SaveSessionAs take a name whose extension differs in case from the file on disk."""
    props = dbus.Interface(sess, PROPS)
    server = lambda: str(props.Get(NAME + ".Session", "ServerName"))
    check(sess.Open(os.path.join(folder, "Host.DCNF")), "Open of Host.DCNF for Host.dcnf")
    check(server() == "127.0.0.1", "Open read %r" % server())
    props.Set(NAME + ".Session", "ServerName", "saved.example")
    check(sess.SaveSessionAs(os.path.join(folder, "Host.DCNF")), "SaveSessionAs Host.DCNF")
    check(sorted(n for n in os.listdir(folder) if n.lower() == "host.dcnf") == ["Host.dcnf"],
          "SaveSessionAs left %r" % os.listdir(folder))
    check(read_host(os.path.join(folder, "Host.dcnf")) == ["HostName=saved.example"], "Host.dcnf was not updated")
    props.Set(NAME + ".Session", "ServerName", "changed.example")
    check(sess.Open(os.path.join(folder, "Host.Dcnf")), "second Open")
    check(server() == "saved.example", "the saved file read back %r" % server())
    check(sess.SaveSessionAs(os.path.join(folder, "New.DCNF")), "SaveSessionAs New.DCNF")
    check([n for n in os.listdir(folder) if n.lower() == "new.dcnf"] == ["New.dcnf"],
          "a new file is named %r" % os.listdir(folder))
    props.Set(NAME + ".Session", "ServerName", "changed.example")
    check(sess.Open(os.path.join(folder, "New.DCNF")), "Open of the new file")
    check(server() == "saved.example", "the new file read back %r" % server())


def main():
    session_file = sys.argv[1]
    bus = dbus.SessionBus()
    bus.start_service_by_name(NAME)
    app, sess, screen, app_props, screen_props = objects(bus, NAME)
    owner = bus.get_name_owner(NAME)
    daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
    pid = int(daemon.GetConnectionUnixProcessID(owner))
    check(bus.name_has_owner(NAME + ".Instance%d" % pid), "no instance name")
    check(app_props.Get(NAME + ".Application", "Name") == "Orvane", "Name")
    try:
        bus.call_blocking(NAME, SCREEN, NAME + ".Screen", "MoveTo", "ii", (1, 1))
        check(False, "a wrongly typed argument was taken")
    except dbus.DBusException as e:
        check(e.get_dbus_name() == "org.freedesktop.DBus.Error.InvalidArgs", e.get_dbus_name())

    refused_sets(bus)
    folder = os.path.dirname(os.path.abspath(session_file))
    with open(session_file, "rb") as src, open(os.path.join(folder, "Host.dcnf"), "wb") as dst:
        dst.write(src.read())
    other_case_round_trip(sess, folder)

    check(sess.Open(session_file), "Open")
    check(sess.Connect(), "Connect")
    check(screen.WaitForString("LOGON TO FAKE HOST", dbus.Int16(1), dbus.Int16(2), timeout=40), "logon screen")
    check(screen.PutString("USER1", dbus.Int16(3), dbus.Int16(11)), "PutString user")
    check(screen.PutString("SECRET", dbus.Int16(4), dbus.Int16(11)), "PutString password")
    check(screen.SendKeys("<Enter>"), "SendKeys")
    check(screen.WaitForString("WELCOME", dbus.Int16(1), dbus.Int16(2), timeout=40), "welcome screen")
    text = screen.GetString(dbus.Int16(1), dbus.Int16(2), dbus.Int16(7))
    check(text == "WELCOME", "GetString gave %r" % text)

    # A wait on a silent host ends by the time-out while another client is served at once.
    app_props.Set(NAME + ".Application", "TimeoutValue", dbus.Int32(2000))
    done = {}
    start = time.monotonic()

    def waited():
        other = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        _, _, screen2, _, _ = objects(other, NAME)
        done["result"] = screen2.WaitForString("NEVER", dbus.Int16(1), dbus.Int16(2), timeout=10)
        done["elapsed"] = time.monotonic() - start

    t = threading.Thread(target=waited)
    t.start()
    time.sleep(0.3)
    try:
        screen.WaitForHostQuiet(dbus.Int16(100))
        check(False, "a second wait was armed")
    except dbus.DBusException as e:
        check(e.get_dbus_name() == NAME + ".Error.WaitArmed", e.get_dbus_name())
    t0 = time.monotonic()
    text = screen.GetString(dbus.Int16(1), dbus.Int16(2), dbus.Int16(7))
    answer = time.monotonic() - t0
    check(text == "WELCOME" and answer < 0.2, "GetString during the wait took %.3f s" % answer)
    t.join()
    check(done.get("result") is False or done.get("result") == 0, "the wait on a silent host was met")
    check(1.7 <= done["elapsed"] <= 2.3, "the wait took %.3f s" % done["elapsed"])
    print("wait %.3f s, GetString during it %.3f s" % (done["elapsed"], answer))

    check(screen.SendKeys("<Pf3>"), "SendKeys PF3")
    check(screen.WaitForHostQuiet(dbus.Int16(300)), "quiet")
    app_props.Set(NAME + ".Application", "Visible", False)
    check(app.Quit(), "Quit")
    for _ in range(100):
        if not bus.name_has_owner(NAME):
            break
        time.sleep(0.1)
    check(not bus.name_has_owner(NAME), "the instance did not end")
    print("ok")


if __name__ == "__main__":
    main()
