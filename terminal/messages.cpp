#include "terminal/messages.h"

unsigned TextBlinkPeriodMs(int blinkRate)
{
    switch (blinkRate) {
    case 0:
        return 1000;
    case 2:
        return 250;
    default:
        return 500;
    }
}

bool ViewTimerRepeats(unsigned id) { return id == IDT_CURSOR_BLINK || id == IDT_TEXT_BLINK; }
