// The user-interface thread's view of the keyboard, as the key messages leave it: which
// modifiers are down and whether Num Lock is on. The view keeps it current from its key
// events; the translation and dispatch read it.
#pragma once

struct KeyboardState {
    bool bShiftDown = false;
    bool bCtrlDown = false;
    bool bAltDown = false;
    bool bNumLockOn = false;
};

extern KeyboardState KeyState;
