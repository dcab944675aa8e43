// What loading and saving a session file ask of the window, the view, the keyboard, the
// hot spots and the printers. Each subsystem's UI layer installs one host at start-up; the
// base class does nothing, so the domain code runs alone in tests and tools.
#pragma once

#include "terminal/window_placement.h"

#include <string>

class ISessionFileHost {
public:
    virtual ~ISessionFileHost() = default;

    // Menu, tool bar and icons of the session type in Wnd.nSessionType.
    virtual void SetupFrameForSessionType() {}
    // The virtual screen's top-left corner, which a stored placement must not leave.
    virtual void VirtualScreenOrigin(int& left, int& top) { left = top = 0; }
    virtual void ApplyPlacement(const WindowPlacement&) {}
    virtual void UseDefaultFrameSize() {}
    // The main window's placement; with `fit`, sized to show the whole screen. False when
    // there is no window.
    virtual bool CurrentPlacement(WindowPlacement&, bool /*fit*/) { return false; }
    virtual void RestartCursorBlink() {}
    virtual void FitFontToWindow() {}
    // A printer name equal to the default name selects the system's default printer.
    virtual void SelectDefaultPrinter() {}
    virtual void SelectDefaultPrintScreenPrinter() {}
    // Loads the named hot-spot set; false when it cannot be loaded.
    virtual bool LoadHotSpotSet(const std::string&) { return true; }
    virtual void FitFrameToScreen() {}
    // Marks the screen bitmap stale, erases and repaints the view.
    virtual void RefreshView() {}
    virtual void UpdateWindowTitle() {}
    // A hidden printer instance shows its window before it asks a question.
    virtual void ShowMainWindow() {}
    // Sends the associated printer instance its close message.
    virtual void CloseAssociatedPrinter() {}
    // Session shortcuts: the sentence that says where they will be made, the options
    // dialog, and making them for a saved file. Without a shortcut subsystem there are none.
    virtual bool HasShortcuts() { return false; }
    virtual std::string DescribeShortcutLocations() { return {}; }
    virtual void ShowShortcutOptions(void* /*owner*/) {}
    virtual void CreateSessionShortcuts(const std::string& /*path*/) {}
};

ISessionFileHost& SessionFileHost();
// Installs the host; nullptr restores the one that does nothing.
void SetSessionFileHost(ISessionFileHost* host);
