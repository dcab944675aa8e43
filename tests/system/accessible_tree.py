#!/usr/bin/env python3
r"""Prints the accessible objects of the running emulator, read over the accessibility bus.

One line per object, its fields parted by tabs: the names of its ancestors and its own
joined by "/"; its text when it offers one, else its description; its place on the screen
as "x y width height"; and "selected" when it is selected. In the first two a backslash,
tab or line break is written as \\, \t or \n. Only the windows named by the arguments are
walked (all when none is given). The system tests read what a dialog lists and shows with it."""
import sys
import time

import dbus

ACC = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
COMPONENT = "org.a11y.atspi.Component"
SCREEN_COORDS = 0
ROOT = "/org/a11y/atspi/accessible/root"
PROPS = "org.freedesktop.DBus.Properties"
STATE_SELECTED = 23


def a11y_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return dbus.bus.BusConnection(str(dbus.Interface(launcher, "org.a11y.Bus").GetAddress()))


def name_of(obj):
    return str(obj.Get(ACC, "Name", dbus_interface=PROPS))


def field(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def text_of(obj):
    try:
        count = int(obj.Get(TEXT, "CharacterCount", dbus_interface=PROPS))
        return str(dbus.Interface(obj, TEXT).GetText(0, count))
    except dbus.DBusException:
        return str(obj.Get(ACC, "Description", dbus_interface=PROPS))


def extents_of(obj):
    try:
        return " ".join(str(int(v)) for v in dbus.Interface(obj, COMPONENT).GetExtents(SCREEN_COORDS))
    except dbus.DBusException:
        return ""


def selected(obj):
    return bool(int(dbus.Interface(obj, ACC).GetState()[0]) & (1 << STATE_SELECTED))


def walk(bus, owner, path, trail, out):
    obj = bus.get_object(owner, path, introspect=False)
    trail = trail + [name_of(obj)]
    fields = [field("/".join(trail)), field(text_of(obj)), extents_of(obj)] + (["selected"] if selected(obj) else [])
    out.append("\t".join(fields))
    for child_owner, child_path in dbus.Interface(obj, ACC).GetChildren():
        walk(bus, str(child_owner), str(child_path), trail, out)


def emulator_root(bus):
    daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
    for owner in daemon.ListNames():
        if not owner.startswith(":") or owner == bus.get_unique_name():
            continue
        try:
            root = bus.get_object(owner, ROOT, introspect=False)
            if name_of(root).lower() == "orvane":
                return root
        except dbus.DBusException:
            continue
    return None


def wait_for_emulator(bus):
    for _ in range(50):  # the emulator joins the bus some time after it starts
        root = emulator_root(bus)
        if root is not None:
            return root
        time.sleep(0.1)
    sys.exit("the emulator is not on the accessibility bus")


def main():
    bus = a11y_bus()
    root = wait_for_emulator(bus)
    out = []
    for child_owner, child_path in dbus.Interface(root, ACC).GetChildren():
        window = bus.get_object(str(child_owner), str(child_path), introspect=False)
        if len(sys.argv) == 1 or name_of(window) in sys.argv[1:]:
            walk(bus, str(child_owner), str(child_path), [], out)
    print("\n".join(out))


main()
