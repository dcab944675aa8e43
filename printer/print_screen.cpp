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

} // namespace

std::string PrintScreenText()
{
    std::string text;
    const std::uint32_t cols = PS.m_nCols;
    // A marked selection prints its rows, blank outside its columns.
    const CellRange all{0, 0, cols ? cols - 1 : 0, PS.m_nRows ? PS.m_nRows - 1 : 0};
    const CellRange range = KeyboardView().MarkedRange().value_or(all);
    for (std::uint32_t a = range.top * cols; a < PS.m_nSize && a < (range.bottom + 1) * cols; ++a) {
        const std::uint8_t c = PS.m_pChars[a];
        const CellAttr& attr = PS.m_pAttrs[a];
        const bool outside = a % cols < range.left || a % cols > range.right;
        if (outside || PS.IsFieldAttribute(a) || !PS.IsDisplay(a) || c == 0)
            text += ' ';
        else if ((attr.nSet & 0xFF) == 0 && !(attr.nAttr & ATTR_GE))
            text += char(c);
        else
            text += GraphicSubstitute(c);
        if (cols && (a + 1) % cols == 0)
            text += "\r\n";
    }
    return text;
}

bool PrintScreenToFile()
{
    const std::string path = PrintFilePath(Wnd.szPrintScreenFileName);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (Wnd.bPrintScreenAppend ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    const bool ok = fd >= 0 && WriteAllBytes(fd, PrintScreenText());
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_PRINT_SCREEN_FAILED);
    return ok;
}
