// The user-interface thread's view of the keyboard, as the key messages leave it: which
// modifiers are down and whether Num Lock is on. The view keeps it current from its key
// events; the translation and dispatch read it.
#pragma once

struct KeyboardState {
    bool bShiftDown = false;
    bool bCtrlDown = false;
    bool bAltDown = false;
    bool bNumLockOn = false;
    // The right Ctrl key ran a key of its own: Ctrl counts as up until it is released.
    bool bRightCtrlTranslated = false;
};

extern KeyboardState KeyState;
