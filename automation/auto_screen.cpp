// The Screen object: cursor, text, typing, host waits, clipboard commands and the screen's
// display options. Positions are 1-based.
#include "automation/automation_members.h"

#include "automation/key_strokes.h"
#include "core/helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "platform/ui_sink.h"
#include "terminal/color_scheme_file.h"
#include "terminal/commands.h"
#include "terminal/key_actions.h"
#include "terminal/key_dispatch.h"
#include "terminal/keyboard_view.h"
#include "terminal/messages.h"


namespace {

using K = AutoKind;
using T = AutoType;

constexpr int kLogPixelsY = 96;
// Select refuses to mark anything unless Wnd.nSessionType has this value.
constexpr int kDisplaySession = 2;
// SendKeys cuts a longer key string to this many characters and sends the rest of it nowhere.
constexpr std::size_t kKeyStringLength = 259;

std::int32_t Rows() { return std::int32_t(PS.m_nRows); }
std::int32_t Cols() { return std::int32_t(PS.m_nCols); }
// The cursor is kept as one 0-based offset into the screen: with 80 columns, offset 165 is row 2,
// column 5, counted from 0. The test for zero columns avoids a division by zero before the screen
// has a size.
std::int32_t CursorRow() { return Cols() ? std::int32_t(PS.m_nCursor) / Cols() : 0; }
std::int32_t CursorCol() { return Cols() ? std::int32_t(PS.m_nCursor) % Cols() : 0; }
// Takes 1-based positions, unlike CursorRow and CursorCol. With no rows or columns nothing is on
// the screen, so callers that check here also cover the unsized case.
bool OnScreen(std::int32_t row, std::int32_t col) { return row >= 1 && row <= Rows() && col >= 1 && col <= Cols(); }
// Adding n after the first remainder brings negative values into range: -1 with n = 24 gives 23,
// and 24 gives 0.
std::int32_t Wrap(std::int32_t v, std::int32_t n) { return n ? ((v % n) + n) % n : 0; }

// Takes a 0-based row and column that the caller has already checked or wrapped, and is called
// with the host update mutex held, so the column count and the cursor belong to the same screen.
// The window's hook runs after the move, so it sees the new position.
void PlaceCursor(std::int32_t row0, std::int32_t col0)
{
    MoveCursor(std::uint32_t(row0 * Cols() + col0));
    if (AutoWindow().CursorMoved)
        AutoWindow().CursorMoved();
}

// Keeps the current row and changes only the column. A column off the screen is ignored, yet the
// set still reports success. The 1-based value is checked as it is and made 0-based only for
// PlaceCursor.
bool SetCol(const AutoValue& v)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    if (OnScreen(CursorRow() + 1, AutoInt(v)))
        PlaceCursor(CursorRow(), AutoInt(v) - 1);
    return true;
}

bool SetRow(const AutoValue& v)
{
    MutexLock lock(Wnd.hHostUpdateMutex);
    if (OnScreen(AutoInt(v), CursorCol() + 1))
        PlaceCursor(AutoInt(v) - 1, CursorCol());
    return true;
}

void MarkModified()
{
    Wnd.bModified = 1;
    UpdateWindowTitle();
}

void CallWindow(const std::function<void()>& f)
{
    if (f)
        f();
}

// A stored choice that marks the configuration modified when it changes.
template <class F>
bool StoreChoice(F& field, std::int32_t value)
{
    // Comparing in the field's own type makes an unchanged value return false without marking the
    // configuration. Callers use the result to skip the repaint or timer restart when nothing
    // changed.
    if (field == F(value))
        return false;
    field = F(value);
    MarkModified();
    return true;
}

AutoValue Word(std::int32_t value, const std::vector<const char*>& words)
{
    // The stored number may come from outside this setter, so it is range-checked before it is
    // used as an index; a value outside the list reads as "unknown".
    return std::string(value >= 0 && std::size_t(value) < words.size() ? words[std::size_t(value)] : "unknown");
}

bool Contains(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

// The position of a word is the stored value, here and in the two lists below. The setters write
// the same numbers by hand, so reordering a list means changing its setter too.
const std::vector<const char*> kCursorTypes = {"underline", "half block", "full block"};
const std::vector<const char*> kBlinkWords = {"blink", "inverse blink", "underline", "regular", "inverse"};
const std::vector<const char*> kBlinkRates = {"slow", "medium", "fast"};

bool SetCursorType(const AutoValue& v)
{
    const std::string t = LowerText(AutoText(v));
    // Words are searched for inside the text, so "Full Block cursor" also gives 2. Text with
    // neither block word falls back to 0, the underline.
    StoreChoice(Wnd.nCursorType, Contains(t, "full block") ? 2 : Contains(t, "half block") ? 1 : 0);
    return true;
}

bool SetBlinkingText(const AutoValue& v)
{
    const std::string t = LowerText(AutoText(v));
    // The order of the tests matters: "inverse blink" contains both "blink" and "inverse", so it
    // has to be tried first to give 1 and not 0 or 4. Unrecognised text becomes 3, regular.
    const int blink = Contains(t, "inverse blink") ? 1
                      : Contains(t, "blink")       ? 0
                      : Contains(t, "underline")   ? 2
                      : Contains(t, "inverse")     ? 4
                                                   : 3;
    if (StoreChoice(Wnd.nBlink, blink)) {
        {
            // The blink phase is reset under the paint mutex, which is held for this one
            // assignment and released before the screen is invalidated.
            MutexLock paint(Wnd.hPaintMutex);
            PS.m_bBlinkPhase = 1;
        }
        // The cached bitmap is marked stale before the invalidation, so the repaint that follows
        // does not find it still marked valid.
        Wnd.bScreenBitmapValid = 0;
        KeyboardView().InvalidateScreen(true);
    }
    return true;
}

bool SetBlinkRate(const AutoValue& v)
{
    const std::string t = LowerText(AutoText(v));
    // Text with neither "slow" nor "fast" selects 1, medium. The new rate is stored before the
    // timer is touched, and the timer is stopped first, then started again only if blinking text
    // is present and the period is positive.
    if (StoreChoice(Wnd.nBlinkRate, Contains(t, "slow") ? 0 : Contains(t, "fast") ? 2 : 1)) {
        UiSink().StopTimer(UiTarget::View, IDT_TEXT_BLINK);
        if (PS.m_bBlinkPresent && GetBlinkPeriod() > 0)
            UiSink().StartTimer(UiTarget::View, IDT_TEXT_BLINK, unsigned(GetBlinkPeriod()));
    }
    return true;
}

bool SetBlinkingCursor(const AutoValue& v)
{
    StoreChoice(Wnd.bBlinkingCursor, AutoInt(v) ? 1 : 0);
    // Unlike the text blink rate, the cursor timer is restarted on every set, even when the value
    // is unchanged. It stays stopped if the phase comes out as 0 or blinking is off.
    UiSink().StopTimer(UiTarget::View, IDT_CURSOR_BLINK);
    // Without a window hook the system caret time is taken as 0, and CursorBlinkPhase decides what
    // that means for the timer.
    const int flash = AutoWindow().CaretBlinkTime ? AutoWindow().CaretBlinkTime() : 0;
    if (const int phase = CursorBlinkPhase(flash); phase && Wnd.bBlinkingCursor)
        UiSink().StartTimer(UiTarget::View, IDT_CURSOR_BLINK, unsigned(phase));
    return true;
}

// Serves both the tool bar and the status bar. The configuration is marked modified on every set,
// even if the bar already had that state, because the old value is not compared.
bool SetBar(std::int32_t& field, const std::function<void(bool)>& show, const AutoValue& v)
{
    field = AutoInt(v) ? 1 : 0;
    if (show)
        show(field != 0);
    MarkModified();
    return true;
}

bool SetFontName(const AutoValue& v)
{
    // The strict comparison leaves room for the terminating null. A name that does not fit is
    // ignored whole, not cut, and the font is then not reapplied.
    if (AutoText(v).size() < sizeof Wnd.szScreenFontName) {
        SetText(Wnd.szScreenFontName, AutoText(v));
        CallWindow(AutoWindow().ApplyFont);
    }
    return true;
}

bool SetFontStyle(const AutoValue& v)
{
    // Both attributes are replaced on each set: "Bold Italic" gives weight 700 and italic 1, while
    // "italic" alone also clears bold. Text with neither word means regular.
    const std::string t = LowerText(AutoText(v));
    Wnd.nScreenFontWeight = Contains(t, "bold") ? 700 : 0;
    Wnd.bScreenFontItalic = Contains(t, "italic") ? 1 : 0;
    CallWindow(AutoWindow().ApplyFont);
    return true;
}

AutoValue FontStyle()
{
    // Weights from 700 up read as bold; a lighter weight is reported as if it were normal.
    const bool bold = Wnd.nScreenFontWeight >= 700, italic = Wnd.bScreenFontItalic != 0;
    return std::string(bold && italic ? "bold italic" : bold ? "bold" : italic ? "italic" : "regular");
}

// Wnd.nCharHeight is the cell's height in pixels; a size below one point is ignored.
bool SetFontSize(const AutoValue& v)
{
    if (AutoInt(v) <= 0)
        return true;
    // Points become pixels at 96 to the inch and 72 points to the inch: 12 points gives 12 * 96 /
    // 72 = 16 pixels. The FontSize getter does the reverse, 16 * 72 / 96 = 12. Multiplying before
    // dividing keeps the integer division from losing the fraction early.
    Wnd.nCharHeight = AutoInt(v) * kLogPixelsY / 72;
    CallWindow(AutoWindow().ApplyFont);
    return true;
}

bool SetFlagAndApplyFont(std::int32_t& field, const AutoValue& v)
{
    field = AutoInt(v) ? 1 : 0;
    CallWindow(AutoWindow().ApplyFont);
    return true;
}

bool SetColorScheme(const AutoValue& v)
{
    // A name that leaves no room for the terminating null changes neither the stored name nor the
    // colours.
    if (AutoText(v).size() >= sizeof Wnd.szColorScheme)
        return true;
    SetText(Wnd.szColorScheme, AutoText(v));
    // The colours are loaded into Wnd before the window hook is called, because the hook is given
    // no arguments and has to find them there.
    LoadColorScheme(AutoText(v), Wnd.ColorScheme);
    CallWindow(AutoWindow().ApplyColorScheme);
    return true;
}

AutoValue GetString(const AutoArgs& a)
{
    const std::int32_t row = AutoInt(a[0]), col = AutoInt(a[1]);
    // A start off the screen gives an empty string, not an error. The length is passed on
    // unchecked by this method, so its limits are those of ReadScreenText.
    if (!OnScreen(row, col))
        return std::string();
    MutexLock lock(Wnd.hHostUpdateMutex);
    return ReadScreenText(row - 1, col - 1, AutoInt(a[2]));
}

AutoValue PutString(const AutoArgs& a)
{
    if (!Session)
        return AutoBool(false);
    // Held across positioning and typing, so code that waits for this mutex cannot move the cursor
    // between characters. SetCol and SetRow lock it again on the same thread, so it must be a
    // mutex its owner can enter twice.
    MutexLock lock(Wnd.hHostUpdateMutex);
    // Each coordinate is checked on its own: one that is off the screen is ignored by its setter,
    // the other still applies, and typing goes ahead from there.
    SetCol(a[2]);
    SetRow(a[1]);
    // Reading the bytes as unsigned keeps codes above 127 from reaching OnChar as negative
    // numbers.
    for (unsigned char ch : AutoText(a[0]))
        OnChar(ch, 1, false);
    return AutoBool(true);
}

AutoValue MoveTo(const AutoArgs& a)
{
    if (!OnScreen(AutoInt(a[0]), AutoInt(a[1])))
        return AutoBool(false);
    MutexLock lock(Wnd.hHostUpdateMutex);
    PlaceCursor(AutoInt(a[0]) - 1, AutoInt(a[1]) - 1);
    return AutoBool(true);
}

// The cursor moved by rows and columns, each wrapped within the screen (0-based).
std::pair<std::int32_t, std::int32_t> MovedCursor(std::int32_t rows, std::int32_t cols)
{
    return {Wrap(CursorRow() + rows, Rows()), Wrap(CursorCol() + cols, Cols())};
}

AutoValue MoveRelative(const AutoArgs& a)
{
    // The target is worked out from the current cursor, so reading and moving share one lock. From
    // the last of 80 columns, 3 columns on wraps to 0-based column 2, and the row does not change
    // with it.
    MutexLock lock(Wnd.hHostUpdateMutex);
    const auto [r, c] = MovedCursor(AutoInt(a[0]), AutoInt(a[1]));
    PlaceCursor(r, c);
    return AutoBool(true);
}

AutoValue SendKeys(const AutoArgs& a)
{
    if (!Session)
        return AutoBool(false);
    SendKeyString(AutoText(a[0]).substr(0, kKeyStringLength), true);
    return AutoBool(true);
}

HostWaitStart WaitForCursor(const AutoArgs& a, CHostWait::Completion done)
{
    // Refused means no wait was started, and done is dropped without being called here.
    if (!Session || !OnScreen(AutoInt(a[0]), AutoInt(a[1])))
        return HostWaitStart::Refused;
    return HostWait.WaitForCursor(AutoInt(a[0]), AutoInt(a[1]), std::move(done));
}

HostWaitStart WaitForCursorMove(const AutoArgs& a, CHostWait::Completion done)
{
    if (!Session)
        return HostWaitStart::Refused;
    std::pair<std::int32_t, std::int32_t> target;
    {
        // The target is fixed from the cursor as it stands when the wait is requested; later
        // cursor movement does not shift it. The lock covers only this calculation and is released
        // before the wait is handed over.
        MutexLock lock(Wnd.hHostUpdateMutex);
        target = MovedCursor(AutoInt(a[0]), AutoInt(a[1]));
    }
    // MovedCursor counts from 0, while HostWait is given 1-based positions as in WaitForCursor,
    // hence the added 1s.
    return HostWait.WaitForCursor(target.first + 1, target.second + 1, std::move(done));
}

HostWaitStart WaitForString(const AutoArgs& a, CHostWait::Completion done)
{
    if (!Session || !OnScreen(AutoInt(a[1]), AutoInt(a[2])))
        return HostWaitStart::Refused;
    // Empty text is met at once, so no wait is registered and done is not called from here. The
    // position is still checked first, so empty text off the screen is refused.
    if (AutoText(a[0]).empty())
        return HostWaitStart::Met;
    return HostWait.WaitForText(AutoText(a[0]), AutoInt(a[1]), AutoInt(a[2]), std::move(done));
}

HostWaitStart WaitForHostQuiet(const AutoArgs& a, CHostWait::Completion done)
{
    if (!Session)
        return HostWaitStart::Refused;
    return HostWait.WaitForQuiet(AutoInt(a[0]), std::move(done));
}

// The edit commands run through the main window's command table, which hands them to the view.
std::function<AutoValue(const AutoArgs&)> ViewCommand(unsigned id)
{
    // The id is captured by value because the function outlives this call in the member table.
    // True means only that the command was posted; whether anything was copied or pasted is not
    // reported.
    return [id](const AutoArgs&) {
        UiSink().Post(UiTarget::Frame, WM_COMMAND, id);
        return AutoBool(true);
    };
}

AutoValue Select(const AutoArgs& a)
{
    const std::int32_t row = AutoInt(a[0]), col = AutoInt(a[1]);
    // The third and fourth arguments are a height and a width. Select(2, 5, 3, 10) ends at row 2 +
    // 3 - 1 = 4 and column 5 + 10 - 1 = 14; with 80 columns the marked offsets are 84 and 253.
    const std::int32_t lastRow = row + AutoInt(a[2]) - 1, lastCol = col + AutoInt(a[3]) - 1;
    MutexLock lock(Wnd.hHostUpdateMutex);
    // Both corners are checked under the lock and before the old selection is cleared, so a
    // refused call leaves an existing selection as it was.
    if (Wnd.nSessionType != kDisplaySession || !Session || Session->m_nConnectionState != CS_CONNECTED ||
        !OnScreen(row, col) || !OnScreen(lastRow, lastCol))
        return AutoBool(false);
    KeyboardView().ClearSelection();
    KeyboardView().MarkSelection(std::uint32_t((row - 1) * Cols() + col - 1),
                                 std::uint32_t((lastRow - 1) * Cols() + lastCol - 1));
    Wnd.bScreenBitmapValid = 0;
    KeyboardView().InvalidateScreen(true);
    return AutoBool(true);
}

std::function<AutoValue()> IntOf(const std::int32_t& field)
{
    // Holds a reference, not a copy, so each read gives the field's current value. The field must
    // outlive the table, which the members of Wnd passed below are expected to do; a temporary
    // must not be passed.
    return [&field] { return AutoValue(field); };
}

} // namespace

const AutoMemberTable& ScreenMembers()
{
    // Entries list name, kind, type, argument types, then the get, set, call and wait functions. A
    // property fills get and perhaps set, a method only call, and a wait only the last. The
    // argument list must match the a[n] indexes its function reads.
    static const AutoMemberTable table = {
        {"Col", K::Property, T::Short, {}, [] { return AutoValue(CursorCol() + 1); }, SetCol, {}, {}},
        {"Cols", K::Property, T::Short, {}, [] { return AutoValue(Cols()); }, {}, {}, {}},
        {"Row", K::Property, T::Short, {}, [] { return AutoValue(CursorRow() + 1); }, SetRow, {}, {}},
        {"Rows", K::Property, T::Short, {}, [] { return AutoValue(Rows()); }, {}, {}, {}},
        {"Updated", K::Property, T::Bool, {}, [] { return AutoBool(HostWait.TakeUpdated()); }, {}, {}, {}},
        {"FontName", K::Property, T::String, {}, [] { return AutoValue(std::string(Wnd.szScreenFontName)); },
         SetFontName, {}, {}},
        {"FontStyle", K::Property, T::String, {}, FontStyle, SetFontStyle, {}, {}},
        {"FontSize", K::Property, T::Short, {},
         [] { return AutoValue(Wnd.nCharHeight * 72 / kLogPixelsY); }, SetFontSize, {}, {}},
        {"AutoAdjustFontSize", K::Property, T::Bool, {}, IntOf(Wnd.bAutoFontSize),
         [](const AutoValue& v) { return SetFlagAndApplyFont(Wnd.bAutoFontSize, v); }, {}, {}},
        {"AutoAdjustWindowSize", K::Property, T::Bool, {}, IntOf(Wnd.bAutoWindowSize),
         [](const AutoValue& v) { return SetFlagAndApplyFont(Wnd.bAutoWindowSize, v); }, {}, {}},
        {"BlinkingCursor", K::Property, T::Bool, {}, IntOf(Wnd.bBlinkingCursor), SetBlinkingCursor, {}, {}},
        {"CursorType", K::Property, T::String, {}, [] { return Word(Wnd.nCursorType, kCursorTypes); },
         SetCursorType, {}, {}},
        {"BlinkingText", K::Property, T::String, {}, [] { return Word(Wnd.nBlink, kBlinkWords); }, SetBlinkingText,
         {}, {}},
        {"BlinkRate", K::Property, T::String, {}, [] { return Word(Wnd.nBlinkRate, kBlinkRates); }, SetBlinkRate,
         {}, {}},
        {"ToolBar", K::Property, T::Bool, {}, IntOf(Wnd.bShowToolBar),
         [](const AutoValue& v) { return SetBar(Wnd.bShowToolBar, AutoWindow().ShowToolBar, v); }, {}, {}},
        {"ColorScheme", K::Property, T::String, {}, [] { return AutoValue(std::string(Wnd.szColorScheme)); },
         SetColorScheme, {}, {}},
        {"StatusBar", K::Property, T::Bool, {}, IntOf(Wnd.bShowStatusBar),
         [](const AutoValue& v) { return SetBar(Wnd.bShowStatusBar, AutoWindow().ShowStatusBar, v); }, {}, {}},
        {"GetString", K::Method, T::String, {T::Short, T::Short, T::Short}, {}, {}, GetString, {}},
        {"PutString", K::Method, T::Bool, {T::String, T::Short, T::Short}, {}, {}, PutString, {}},
        {"MoveTo", K::Method, T::Bool, {T::Short, T::Short}, {}, {}, MoveTo, {}},
        {"MoveRelative", K::Method, T::Bool, {T::Short, T::Short}, {}, {}, MoveRelative, {}},
        {"SendKeys", K::Method, T::Bool, {T::String}, {}, {}, SendKeys, {}},
        {"WaitForCursor", K::Wait, T::Bool, {T::Short, T::Short}, {}, {}, {}, WaitForCursor},
        {"WaitForCursorMove", K::Wait, T::Bool, {T::Short, T::Short}, {}, {}, {}, WaitForCursorMove},
        {"WaitForString", K::Wait, T::Bool, {T::String, T::Short, T::Short}, {}, {}, {}, WaitForString},
        {"WaitForHostQuiet", K::Wait, T::Bool, {T::Short}, {}, {}, {}, WaitForHostQuiet},
        {"CopySelected", K::Method, T::Bool, {}, {}, {}, ViewCommand(ID_EDIT_COPY), {}},
        {"CutSelected", K::Method, T::Bool, {}, {}, {}, ViewCommand(ID_EDIT_CUT), {}},
        {"Paste", K::Method, T::Bool, {}, {}, {}, ViewCommand(ID_EDIT_PASTE), {}},
        {"Select", K::Method, T::Bool, {T::Short, T::Short, T::Short, T::Short}, {}, {}, Select, {}},
    };
    return table;
}
