#include "printer/print_screen.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/file_io.h"
#include "printer/print_job.h"
#include "terminal/keyboard_view.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr unsigned IDS_PRINT_SCREEN_FAILED = 61210;

// Graphic-set cells in a file: line drawing as | = - + and a few arrows; others nothing.
std::string GraphicSubstitute(std::uint8_t code)
{
    switch (code) {
    case 113: case 138: return "^";
    case 129: case 131: case 132: case 133: case 191: return "|";
    case 130: return "=";
    case 143: return ">";
    case 159: return "<";
    case 162: return "-";
    case 163: return "*";
    default:
        return (code >= 196 && code <= 199) || (code >= 211 && code <= 215) ? "+" : "";
    }
}

// A blank for a field attribute, a hidden cell or a null; a base-set character as it is.
std::string PrintedCell(std::uint32_t a)
{
    const std::uint8_t c = PS.m_pChars[a];
    const CellAttr& attr = PS.m_pAttrs[a];
    if (PS.IsFieldAttribute(a) || !PS.IsDisplay(a) || c == 0)
        return std::string(1, ' ');
    if ((attr.nSet & 0xFF) == 0 && !(attr.nAttr & ATTR_GE))
        return std::string(1, char(c));
    return GraphicSubstitute(c);
}

void AppendCell(PrintedRow& row, std::uint32_t a)
{
    const std::string cell = PrintedCell(a);
    const bool underlined = !cell.empty() && cell != " " && PS.IsUnderlined(a);
    row.text += cell;
    row.underlined.insert(row.underlined.end(), cell.size(), underlined);
}

// The rectangle the view has marked, row by row.
std::optional<std::vector<PrintedRow>> MarkedViewRows()
{
    const std::optional<CellRange> range = KeyboardView().MarkedRange();
    const std::uint32_t cols = PS.m_nCols;
    if (!range || cols == 0)
        return std::nullopt;
    std::vector<PrintedRow> rows;
    for (std::uint32_t row = range->top; row <= range->bottom && row < PS.m_nRows; ++row) {
        rows.emplace_back();
        for (std::uint32_t col = range->left; col <= range->right && col < cols; ++col)
            AppendCell(rows.back(), row * cols + col);
    }
    return rows;
}

PrintSelectionSource& SelectionSource()
{
    static PrintSelectionSource source = MarkedViewRows;
    return source;
}

} // namespace

std::vector<PrintedRow> PrintScreenRows()
{
    std::vector<PrintedRow> rows;
    const std::uint32_t cols = PS.m_nCols;
    for (std::uint32_t a = 0; a < PS.m_nSize; ++a) {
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
        text += row.text + "\r\n";
    return text;
}

void SetPrintSelectionSource(PrintSelectionSource source)
{
    SelectionSource() = source ? std::move(source) : PrintSelectionSource(MarkedViewRows);
}

std::optional<std::vector<PrintedRow>> PrintSelectionRows()
{
    return SelectionSource() ? SelectionSource()() : std::nullopt;
}

std::string PrintSelectionText(const std::vector<PrintedRow>& rows)
{
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i ? "\r\n" : "") + rows[i].text;
    return text;
}

bool PrintScreenToFile()
{
    const std::optional<std::vector<PrintedRow>> selection = PrintSelectionRows();
    const std::string text = selection ? PrintSelectionText(*selection) : PrintScreenText();
    const std::string path = PrintFilePath(Wnd.szPrintScreenFileName);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (Wnd.bPrintScreenAppend ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    const bool ok = fd >= 0 && WriteAllBytes(fd, text);
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_PRINT_SCREEN_FAILED);
    return ok;
}
