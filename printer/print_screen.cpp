/*
 * Turns cells of the presentation space into rows of bytes with parallel per-cell flags, and those
 * rows into file text. The whole screen and the marked rectangle both go through AppendCell, so a
 * cell is blanked by the same rule in either. The row builders read PS without locking;
 * PrintScreenToFile therefore builds its complete text under the host-update mutex and touches the
 * file only after releasing it.
 */
#include "printer/print_screen.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/file_io.h"
#include "platform/mutex.h"
#include "printer/print_job.h"
#include "terminal/keyboard_view.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr unsigned IDS_PRINT_SCREEN_FAILED = 61210;

// A blank for a field attribute, a hidden cell or a null; the character or the graphic code
// of any other cell. An underlined cell keeps its underline, blank or not.
void AppendCell(PrintedRow& row, std::uint32_t a)
{
    const std::uint8_t c = PS.m_pChars[a];
    const CellAttr& attr = PS.m_pAttrs[a];
    const bool blank = PS.IsFieldAttribute(a) || !PS.IsDisplay(a) || c == 0;
    // A blanked cell is kept out of the graphic set: its space would otherwise be looked up as
    // code 32, for which WriteGraphicSubstitute writes nothing, and the columns after it would
    // shift left.
    const bool graphic = !blank && ((attr.nSet & 0xFF) != 0 || (attr.nAttr & ATTR_GE));
    row.text += blank ? ' ' : char(c);
    row.underlined.push_back(PS.IsUnderlined(a));
    row.graphic.push_back(graphic);
    row.reverse.push_back(!blank && PS.IsReverse(a));
}

// A blank of the default attributes beside the marked rectangle.
void AppendPadding(PrintedRow& row)
{
    row.text += ' ';
    row.underlined.push_back(false);
    row.graphic.push_back(false);
    row.reverse.push_back(false);
}

// A row as the file gets it.
std::string FileText(const PrintedRow& row)
{
    std::string text;
    for (std::size_t i = 0; i < row.text.size(); ++i) {
        if (CellFlag(row.graphic, i))
            WriteGraphicSubstitute(text, static_cast<std::uint8_t>(row.text[i]));
        else
            text += row.text[i];
    }
    return text;
}

// The rows the view has marked, each the screen's full width: the rectangle's cells in
// their columns, blanks left and right of it.
std::optional<std::vector<PrintedRow>> MarkedViewRows()
{
    const std::optional<CellRange> range = KeyboardView().MarkedRange();
    const std::uint32_t cols = PS.m_nCols;
    if (!range || cols == 0)
        return std::nullopt;
    std::vector<PrintedRow> rows;
    // Both ends of the range are inclusive, and rows past the screen's last one are dropped so
    // that no cell address runs beyond it. With 80 columns, row 2 and column 5 give cell 2 * 80 +
    // 5 = 165.
    for (std::uint32_t row = range->top; row <= range->bottom && row < PS.m_nRows; ++row) {
        rows.emplace_back();
        for (std::uint32_t col = 0; col < cols; ++col) {
            if (col >= range->left && col <= range->right)
                AppendCell(rows.back(), row * cols + col);
            else
                AppendPadding(rows.back());
        }
    }
    return rows;
}

PrintSelectionSource& SelectionSource()
{
    // Built on first use and returned by reference, so SetPrintSelectionSource replaces the source
    // by assigning through the call.
    static PrintSelectionSource source = MarkedViewRows;
    return source;
}

} // namespace

void WriteGraphicSubstitute(std::string& file, std::uint8_t code)
{
    switch (code) {
    case 113: case 138: file += '^'; break;
    case 129: case 131: case 132: case 133: case 191: file += '|'; break;
    case 130: file += '='; break;
    case 143: file += '>'; break;
    case 159: file += '<'; break;
    case 162: file += '-'; break;
    case 163: file += '*'; break;
    default:
        if ((code >= 196 && code <= 199) || (code >= 211 && code <= 215))
            file += '+';
    }
}

std::vector<PrintedRow> PrintScreenRows()
{
    std::vector<PrintedRow> rows;
    const std::uint32_t cols = PS.m_nCols;
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a) {
        // A new row starts at each multiple of the column count: cells 0, 80 and 160 for 80
        // columns. With zero columns the test avoids a division by zero and all cells share one
        // row.
        if (rows.empty() || (cols && a % cols == 0))
            rows.emplace_back();
        AppendCell(rows.back(), a);
    }
    return rows;
}

std::string PrintScreenText()
{
    std::string text;
    for (const PrintedRow& row : PrintScreenRows())
        text += FileText(row) + "\r\n";
    return text;
}

void SetPrintSelectionSource(PrintSelectionSource source)
{
    // An empty function tests false just as nullptr does, so either one brings the view's source
    // back.
    SelectionSource() = source ? std::move(source) : PrintSelectionSource(MarkedViewRows);
}

std::optional<std::vector<PrintedRow>> PrintSelectionRows()
{
    return SelectionSource() ? SelectionSource()() : std::nullopt;
}

std::string PrintSelectionText(const std::vector<PrintedRow>& rows)
{
    std::string text;
    // The break goes before every row but the first, so rows "AB" and "CD" give "AB", CR LF, "CD",
    // and a single row has no line end.
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i ? "\r\n" : "") + FileText(rows[i]);
    return text;
}

bool PrintScreenToFile(const std::function<void()>& beforeReport)
{
    std::string text;
    {
        MutexLock hostUpdate(Wnd.hHostUpdateMutex); // for the screen only, never over a box
        const std::optional<std::vector<PrintedRow>> selection = PrintSelectionRows();
        // Only an absent selection falls back to the screen; a selection that is present but has
        // no rows gives empty text.
        text = selection ? PrintSelectionText(*selection) : PrintScreenText();
    }
    const std::string path = PrintFilePath(Wnd.szPrintScreenFileName);
    // Without append, O_TRUNC discards the previous print at the open, before anything is written.
    // The mode matters only when the file is created.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (Wnd.bPrintScreenAppend ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    // A failed open skips the write, so open and write failures end in the same report.
    const bool ok = fd >= 0 && WriteAllBytes(fd, text);
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        // Calling an empty std::function would throw, and the default argument is empty.
        if (beforeReport)
            beforeReport();
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_PRINT_SCREEN_FAILED);
    }
    return ok;
}
