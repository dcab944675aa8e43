/*
 * Leads from a paper number to a printer cell in device units: the table gives inches, the
 * orientation swaps them and a margin comes off, then the cell is fitted to the width and, if the
 * rows overflow, to the height.
 */
#include "printer/print_screen_page.h"

#include "printer/printer_properties.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kFittedColumns = 80;

// Width x height in inches of the paper sizes 1 to 41.
constexpr std::array<PaperInches, 41> kPaperSizes = {{
    {8.5, 11},     {8.5, 11},     {11, 17},      {17, 11},      {8.5, 14},     {5.5, 8.5},    {7.25, 10.5},
    {11.7, 16.5},  {8.27, 11.7},  {8.27, 11.7},  {5.83, 8.27},  {9.84, 13.94}, {7.17, 10.1},  {8.5, 13},
    {8.46, 10.83}, {10, 14},      {11, 17},      {8.5, 11},     {3.88, 8.88},  {4.13, 9.5},   {4.5, 10.38},
    {4.75, 11},    {5, 11.5},     {17, 22},      {22, 34},      {34, 44},      {4.33, 8.66},  {6.38, 9.02},
    {12.76, 18.03}, {9.02, 12.76}, {4.49, 6.38},  {4.49, 9.02},  {9.84, 13.9},  {6.93, 9.84},  {6.93, 4.92},
    {4.33, 9.06},  {3.88, 7.5},   {3.63, 6.5},   {14.88, 11},   {8.5, 12},     {8.5, 13},
}};

} // namespace

std::optional<PaperInches> PaperSizeInches(int paperSize)
{
    // Sizes count from 1 and the array from 0, so size 41 reads entry 40.
    if (paperSize < 1 || paperSize > int(kPaperSizes.size()))
        return std::nullopt;
    return kPaperSizes[std::size_t(paperSize - 1)];
}

PaperInches PrintableArea(const PaperInches& paper, int orientation)
{
    const bool landscape = orientation == 2;
    // The sides are swapped before the inch is taken off: 8.5 x 11 gives 7.5 x 10 in portrait and
    // 10 x 7.5 in landscape. Paper under an inch gives 0, not a negative size.
    return {std::max(0.0, (landscape ? paper.height : paper.width) - 1),
            std::max(0.0, (landscape ? paper.width : paper.height) - 1)};
}

std::optional<PaperInches> PrintableAreaOf(const PrinterProperties& properties)
{
    const std::optional<PaperInches> paper = PaperSizeInches(properties.paperSize);
    if (!paper)
        return std::nullopt;
    return PrintableArea(*paper, properties.orientation);
}

PrintCell FitPrintScreenCell(const PaperInches& printable, int dpi, int columns, int rows, int screenCellWidth,
                             int screenCellHeight)
{
    const int across = std::max(columns, kFittedColumns);
    // Both are divisors below, so zero is raised to 1.
    const int sw = std::max(screenCellWidth, 1), sh = std::max(screenCellHeight, 1);
    PrintCell cell;
    // Rounded down so that the columns fit: 7.5 inches at 300 dpi are 2250 units, and 2250 / 80
    // gives 28. A screen cell of 8 x 16 then makes the height 56.
    cell.width = std::max(1, int(dpi * printable.width) / across);
    cell.height = std::max(1, cell.width * sh / sw);
    const int pageHeight = int(dpi * printable.height);
    // In that example, on a 10 inch height, 62 rows need 3472 of 3000 units, so the height drops
    // to 48 and the width follows to 24.
    if (rows > 0 && cell.height * rows > pageHeight) { // a tall screen: its rows decide
        cell.height = std::max(1, pageHeight / rows);
        cell.width = std::max(1, cell.height * sw / sh);
    }
    return cell;
}
