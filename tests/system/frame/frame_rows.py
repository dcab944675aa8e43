"""Checks a window dump (xwd, 24/32-bit ZPixmap) for the rows of the main frame: bars at the
top, the black screen, one row in the OIA colour (cyan) across the view, and bars below."""
import struct
import sys

CYAN = (0, 255, 255)
BLACK = (0, 0, 0)


def read_xwd(path):
    data = open(path, "rb").read()
    header_size = struct.unpack(">I", data[0:4])[0]
    fields = struct.unpack(">25I", data[0:100])
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        sys.exit("unexpected pixel size %d" % bits_per_pixel)
    offset = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        row = []
        for x in range(width):
            b0, b1, b2, _ = line[x * 4: x * 4 + 4]
            row.append((b2, b1, b0) if byte_order == 0 else (b1, b2, _))
        rows.append(row)
    return rows


def share(row, colour):
    return sum(1 for p in row if p == colour) / len(row)


def main():
    rows = read_xwd(sys.argv[1])
    oia = [y for y, row in enumerate(rows) if share(row, CYAN) > 0.9]
    if not oia:
        sys.exit("no OIA line")
    line = oia[-1]
    screen = [y for y, row in enumerate(rows[:line]) if share(row, BLACK) > 0.9]
    if not screen:
        sys.exit("no screen area above the OIA line")
    top_bars = screen[0]
    below = len(rows) - line - 1
    print("bars above the screen: %d rows, OIA line at %d, %d rows below" % (top_bars, line, below))
    if top_bars < 40:
        sys.exit("menu bar and tool bar missing (%d rows)" % top_bars)
    if below < 30:
        sys.exit("OIA strip and status bar missing (%d rows)" % below)


main()
