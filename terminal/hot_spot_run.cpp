/*
 * Keeps the keystrokes of a hot spot in one shared queue and types them from the front while the
 * session is ready, so the rest waits there for the next ContinueHotSpotKeys.
 */
#include "terminal/hot_spot_run.h"

#include "automation/hllapi_intercept.h"
#include "automation/key_strokes.h"
#include "host/session.h"
#include "terminal/key_dispatch.h"

#include <deque>

namespace {

std::deque<KeyStroke>& Waiting()
{
    static std::deque<KeyStroke> strokes;
    return strokes;
}

} // namespace

bool StartHotSpotKeys(std::string_view keys)
{
    const std::vector<KeyStroke> strokes = ParseKeyString(keys, true);
    // Replaces the queue, so strokes left from an earlier hot spot are dropped.
    Waiting().assign(strokes.begin(), strokes.end());
    return ContinueHotSpotKeys();
}

bool ContinueHotSpotKeys()
{
    std::deque<KeyStroke>& waiting = Waiting();
    while (!waiting.empty()) {
        if (!Session || !SessionReadyForInput())
            return true;
        const KeyStroke stroke = waiting.front();
        // Removed before typing, so no stroke is sent twice.
        waiting.pop_front();
        // A character goes to a WinHLLAPI client's keystroke interception first.
        if (stroke.key || !InterceptChar(stroke.ch))
            TypeKeyStrokes({stroke}, false);
    }
    return false;
}

void CancelHotSpotKeys() { Waiting().clear(); }
