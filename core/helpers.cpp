/*
 * Small edits of strings and rectangles, plus two functions that touch the shared Wnd record:
 * GetBlinkPeriod reads its rate, and PumpMessages clears its connecting flag. The string editors
 * change their argument in place, while JoinPath returns a new string. Window centring runs the
 * same one-axis calculation twice, once per direction.
 */
#include "core/helpers.h"

#include "core/wnd_data.h"
#include "platform/ui_sink.h"

#include <algorithm>
#include <cstdio>

void StripExtension(std::string& text)
{
    // The size test comes first because the index would wrap on a shorter string. "a.txt" becomes
    // "a"; "a.html" stays, its fourth character from the end being "h".
    if (text.size() >= 4 && text[text.size() - 4] == '.')
        text.resize(text.size() - 4);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

void AppendSequenceNumber(std::string& text, int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%03d", n);
    text += buf;
}

void StripQuotes(std::string& text)
{
    if (text.empty() || text.front() != '"')
        return;
    text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
}

void TrimBlanks(std::string& text)
{
    size_t end = text.find_last_not_of(' ');
    // Leaving here for blank-only text means the later search for a first non-blank cannot fail.
    if (end == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(end + 1);
    text.erase(0, text.find_first_not_of(' '));
}

// The floor of 1 keeps a flash time of 1, which halves to 0, from reading as "no blink".
int CursorBlinkPhase(int desktopFlashTime) { return desktopFlashTime <= 0 ? 0 : std::max(1, desktopFlashTime / 2); }

int GetBlinkPeriod()
{
    switch (Wnd.nBlinkRate) {
    case 0:
        return 1000;
    case 1:
        return 500;
    case 2:
        return 250;
    default:
        return 0;
    }
}

namespace {

// Centres one extent over the reference and pulls it back inside the work area.
int CenterAxis(int size, int refStart, int refSize, int workStart, int workEnd)
{
    int pos = refStart + (refSize - size) / 2;
    if (pos < workStart)
        return workStart;
    // Size 400 over a reference at 800 of width 200 gives 700; with the work area ending at 1000
    // it moves to 600.
    if (pos + size > workEnd)
        return workEnd - size;
    return pos;
}

} // namespace

void CenterInWorkArea(int width, int height, const WindowRect& reference, const WindowRect& workArea,
                      int& x, int& y)
{
    x = CenterAxis(width, reference.left, reference.Width(), workArea.left, workArea.right);
    y = CenterAxis(height, reference.top, reference.Height(), workArea.top, workArea.bottom);
}

void PumpMessages()
{
    if (!UiSink().PumpMessages())
        Wnd.bConnecting = 0;
}
