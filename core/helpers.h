// Small helpers that several subsystems share: text and path edits, the blink period,
// window centring and the nested message pump.
#pragma once

#include <string>

// Cuts a three-character extension: when the fourth character from the end is ".".
void StripExtension(std::string& text);

// `folder` + "/" + `name`; no separator is added when the folder ends with one, and an
// empty folder gives the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

// Appends ".%03d" with `n`.
void AppendSequenceNumber(std::string& text, int n);

// Removes a leading double quote and then a trailing one.
void StripQuotes(std::string& text);

// Removes trailing, then leading blanks (only the blank character).
void TrimBlanks(std::string& text);

// Milliseconds of a blink phase for Wnd.nBlinkRate: Slow 1000, Medium 500, Fast 250, else 0.
int GetBlinkPeriod();

// Milliseconds of a cursor-blink phase for the desktop's full flash period; 0 (no blink)
// when the desktop does not blink the cursor.
int CursorBlinkPhase(int desktopFlashTime);

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Top-left corner for a window of `width` x `height` centred over `reference` and kept
// inside `workArea`.
void CenterInWorkArea(int width, int height, const WindowRect& reference, const WindowRect& workArea,
                      int& x, int& y);

// Dispatches queued user-interface events until none is left; when the program is
// quitting it clears Wnd.bConnecting, so that a waiting connect gives up, and returns.
void PumpMessages();
