// What the start-up asks of the main frame beyond a QMainWindow.
#pragma once

class IStartupFrame {
public:
    virtual ~IStartupFrame() = default;
    // The main menu of the session type (display sessions at start-up).
    virtual void SetupMenu() = 0;
    // Without a session file: the frame size for the screen, placed at (100, 100) without
    // a change of Z order, scroll bars reset.
    virtual void PlaceForStart() = 0;
    // Fits font and frame; with `recreate` the screen image is rebuilt.
    virtual void ApplyFont(bool recreate) = 0;
};
