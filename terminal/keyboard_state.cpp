/*
 * Holds the one shared KeyState, which starts with every flag false.
 */
#include "terminal/keyboard_state.h"

KeyboardState KeyState;
