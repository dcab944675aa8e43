#!/usr/bin/python3
# Prints the argv that GLib gives for a desktop entry's Exec, one argument per line with
# each byte escaped (repr), after loading the entry as an application.
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

path = sys.argv[1]
if Gio.DesktopAppInfo.new_from_filename(path) is None:
    sys.exit("not an application entry")
key_file = GLib.KeyFile()
key_file.load_from_file(path, GLib.KeyFileFlags.NONE)
exec_line = key_file.get_string("Desktop Entry", "Exec").replace("%%", "%")
ok, argv = GLib.shell_parse_argv(exec_line)
for arg in argv:
    print(ascii(arg))
print(ascii(key_file.get_string("Desktop Entry", "Name")))
