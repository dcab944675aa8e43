/*
 * Moves preferences between the configuration record and plain values, and works out what OK and
 * Cancel have to write. The opening values must be taken before the dialog previews a blink mode
 * or hides the crosshairs, because both the comparison on OK and the restore on Cancel rest on
 * them. Short names go another way: their rows are compared with the opening rows and become a
 * list of writes and deletions.
 */
#include "dialogs/preferences_rules.h"

#include "core/print_job_state.h"
#include "core/wnd_data.h"

namespace {

template <class T>
bool Store(T& field, T value)
{
    const bool changed = field != value;
    field = value;
    return changed;
}

template <class Field>
bool StoreFlag(Field& field, bool value)
{
    // The field type is named because the conditional yields an int, and deduction would fail for
    // a field of another type.
    return Store<Field>(field, value ? 1 : 0);
}

} // namespace

PreferenceValues ReadPreferences(const CWndData& w)
{
    PreferenceValues v;
    v.blinkingCursor = w.bBlinkingCursor != 0;
    v.cursorType = w.nCursorType;
    v.blink = w.nBlink;
    v.blinkRate = w.nBlinkRate;
    v.showCrosshairs = w.bShowCrosshairs != 0;
    v.exitOnDisconnect = w.bExitOnDisconnect != 0;
    v.promptOnClose = w.bPromptOnClose != 0;
    v.saveOnExit = w.bSaveOnExit != 0;
    v.autoConnect = w.bAutoConnect != 0;
    v.autoReconnect = w.bAutoReconnect != 0;
    v.acceptEAB = w.bAcceptEAB != 0;
    v.beepEnable = w.bBeepEnable != 0;
    return v;
}

PreferencesOpening OpeningOf(const CWndData& w) { return {w.nBlink, w.nBlinkRate, w.bShowCrosshairs != 0}; }

bool StorePreferences(const PreferenceValues& v, const PreferencesOpening& opening, CWndData& w)
{
    // The |= operator evaluates its right side even when the flag is already true, so each field
    // is stored; || would skip those after the first change.
    bool changed = false;
    changed |= StoreFlag(w.bBlinkingCursor, v.blinkingCursor);
    changed |= StoreFlag(w.bPromptOnClose, v.promptOnClose);
    changed |= StoreFlag(w.bSaveOnExit, v.saveOnExit);
    changed |= StoreFlag(w.bExitOnDisconnect, v.exitOnDisconnect);
    changed |= StoreFlag(w.bAutoConnect, v.autoConnect);
    changed |= StoreFlag(w.bAutoReconnect, v.autoReconnect);
    changed |= StoreFlag(w.bAcceptEAB, v.acceptEAB);
    {
        std::lock_guard<std::mutex> printer(PrinterSettingsLock()); // an SCS job copies it
        changed |= StoreFlag(w.bBeepEnable, v.beepEnable);
    }
    changed |= Store(w.nCursorType, static_cast<std::int16_t>(v.cursorType));
    // The blink mode and rate are stored as they are previewed, so they are compared with
    // the opening; the crosshairs are hidden while the dialog is open.
    changed |= v.blink != opening.blink || v.blinkRate != opening.blinkRate;
    changed |= v.showCrosshairs != opening.showCrosshairs;
    // Written even when nothing was edited, since the crosshairs hidden during the dialog have to
    // come back.
    w.nBlink = static_cast<std::int16_t>(v.blink);
    w.nBlinkRate = static_cast<std::int16_t>(v.blinkRate);
    w.bShowCrosshairs = v.showCrosshairs ? 1 : 0;
    return changed;
}

void RestoreOpening(const PreferencesOpening& opening, CWndData& w)
{
    w.nBlink = static_cast<std::int16_t>(opening.blink);
    w.nBlinkRate = static_cast<std::int16_t>(opening.blinkRate);
    w.bShowCrosshairs = opening.showCrosshairs ? 1 : 0;
}

std::string ShortNameRow(int letter, const std::string& path)
{
    // The letter counts from 0: letter 2 with path "/a" gives "C", a tab and "/a", and
    // ShortNamePath drops those first two characters again.
    return std::string(1, static_cast<char>('A' + letter)) + "\t" + path;
}

std::string ShortNamePath(const std::string& row) { return row.size() > 2 ? row.substr(2) : std::string(); }

std::vector<ShortNameWrite> ShortNameWrites(const ShortNameRows& opening, const ShortNameRows& rows)
{
    std::vector<ShortNameWrite> writes;
    for (int i = 0; i < kShortNames; ++i) {
        const std::string path = ShortNamePath(rows[static_cast<std::size_t>(i)]);
        // Paths are compared rather than rows, so a bare "A" and an "A" with a tab count as equal.
        if (path == ShortNamePath(opening[static_cast<std::size_t>(i)]))
            continue;
        // A row whose path was cleared becomes a deletion, not a write of an empty value.
        writes.push_back({std::string(1, static_cast<char>('A' + i)),
                          path.empty() ? std::nullopt : std::optional<std::string>(path)});
    }
    return writes;
}

bool PathAcceptable(const std::string& path, std::size_t maxChars)
{
    // A tab would clash with the row's own separator. The limit counts bytes, and a path of
    // exactly that size passes.
    return path.size() <= maxChars && path.find_first_of("\t\r\n") == std::string::npos;
}
