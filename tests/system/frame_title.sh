#!/usr/bin/env bash
# The main window under Xvfb: a display session file gives a frame titled "Orvane - <session>"
# with menus, tool bar, status bar and the OIA line; a change of the configuration adds " *".
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$here/frame/inner.sh" "$build"
