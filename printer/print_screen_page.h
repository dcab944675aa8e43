// The page of print screen on a printer: the paper sizes of the printer-properties block,
// the printable area (the paper less an inch each way) and the printer cell that fits the
// screen on it, shaped like the screen's cell.
#pragma once

#include <optional>

struct PrinterProperties;

struct PaperInches {
    double width = 0, height = 0;
};

// The paper of a printer-properties paper size (1 to 41) in portrait; none for others.
std::optional<PaperInches> PaperSizeInches(int paperSize);
// The printable width and height of the paper in `orientation` (2 landscape).
PaperInches PrintableArea(const PaperInches& paper, int orientation);
// The printable area of a printer-properties block's paper in its orientation; none for a
// paper size outside the table.
std::optional<PaperInches> PrintableAreaOf(const PrinterProperties& properties);

struct PrintCell {
    int width = 1, height = 1;
};
// The cell at `dpi` that puts `columns` (80 at the least) across and `rows` down the
// printable area, with the screen cell's height to width ratio.
PrintCell FitPrintScreenCell(const PaperInches& printable, int dpi, int columns, int rows, int screenCellWidth,
                             int screenCellHeight);
