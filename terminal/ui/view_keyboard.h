// Key events of the terminal view on their way to the keyboard code: the keyboard state
// follows each event, the key goes down the key-down path by its PC scan code, and its
// characters follow as the character message would bring them.
#pragma once

#include <QKeyEvent>

// A key press of the view; false when the keyboard code leaves it to Qt (Alt combinations
// other than F10 and Alt+F11, which stay with the window's menus and shortcuts).
bool HandleViewKeyPress(const QKeyEvent& event);

void HandleViewKeyRelease(const QKeyEvent& event);

// Whether the keyboard map owns the key of a shortcut-override event: a key that translates
// to a key action, or whose code differs from its virtual key, reaches the view instead of
// a shortcut.
bool ViewOwnsKey(const QKeyEvent& event);
