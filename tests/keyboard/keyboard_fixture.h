// Resets the session record, the key tables and the keyboard state around each test.
#pragma once

#include "core/wnd_data.h"
#include "terminal/key_translation.h"
#include "terminal/keyboard_state.h"

#include <gtest/gtest.h>

class KeyboardRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Wnd = CWndData();
        Wnd.nKeyboardType = kKeyboard101;
        KeyState = KeyboardState();
        LoadKeyboardMap(true);
    }
    void TearDown() override
    {
        Wnd = CWndData();
        KeyState = KeyboardState();
    }
};
