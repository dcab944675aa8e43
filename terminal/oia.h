// The operator information area as data: one line of byte codes in the OIA font (symbols at
// 0x80 to 0x8F, the rest plain characters), changed part by part from any thread under the
// model's lock and painted by the view from a copy.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

inline constexpr int kOiaColumns = 133;

// Parts by mask bit; UpdateOIA(kOiaAll) redraws every part.
enum : unsigned {
    OIA_SESSION_OWNER = 0x1,
    OIA_INPUT_INHIBIT = 0x10,
    OIA_INSERT_MODE = 0x1000,
    OIA_CURSOR_POSITION = 0x10000,
    OIA_BLANK_LINE = 0x100000,
};
inline constexpr unsigned kOiaAll = 0xFFFFFFFFu;

// Symbols of the OIA font.
enum : std::uint8_t {
    OIA_SYM_OPERATOR = 0x80,
    OIA_SYM_OWNER = 0x81,
    OIA_SYM_INHIBIT = 0x82,
    OIA_SYM_CLOCK = 0x83,
    OIA_SYM_LEFT_ARROW = 0x88,
    OIA_SYM_RIGHT_ARROW = 0x89,
    OIA_SYM_SNA_CONNECTED = 0x8B,
    OIA_SYM_SNA = 0x8C,
    OIA_SYM_LU_LU_OWNER = 0x8E,
};

// Columns of the parts.
inline constexpr int kOiaOwnerColumn = 0;
inline constexpr int kOiaInhibitColumn = 8;
inline constexpr int kOiaInsertColumn = 52;
inline constexpr int kOiaCursorColumn = 74;

// What the parts show, read from the session record, the session and the screen.
struct OiaInputs {
    bool nvt = false;       // the session runs in NVT mode
    int connection = 1;     // 0 SNA, 1 TN3270, 2 trace playback
    bool connected = false;
    bool active = false;
    int sessionState = 0;
    int keyboardLock = 0;
    bool insertMode = false;
    bool displaySession = true;
    int cursorAddress = 0;
    int columns = 80;
};

// The inputs as they are now.
OiaInputs ReadOiaInputs();

// The three characters of the session-owner part.
std::string SessionOwnerText(const OiaInputs& in);

// The input-inhibit text for a keyboard lock: 11 blanks for 0, seven characters for 1 to 6,
// and nothing for any other value (the part is then left as it is).
std::string InputInhibitText(int keyboardLock);

// Row + 1 right-aligned in two characters, "/", column + 1 left-aligned in two characters
// (three on screens of 100 or more columns).
std::string FormatCursorPosition(int address, int columns);

class COiaModel {
public:
    COiaModel();

    // Rewrites the parts of `mask`. True when the OIA changed in a way a programming-interface
    // client asked to hear of: a new session owner, or the end of a system lock.
    bool Update(unsigned mask, const OiaInputs& in);

    std::array<std::uint8_t, kOiaColumns> Cells() const;

    // Forgets the remembered texts so that the next drawing of each part counts as a change.
    void Reset();

private:
    void Put(int column, const std::string& text);

    mutable std::mutex m_lock;
    std::array<std::uint8_t, kOiaColumns> m_cells;
    std::string m_lastOwner;
    std::string m_lastInhibit;
};

// The one OIA of the program.
COiaModel& Oia();

// Called when the OIA changed and a client of the programming interface runs asynchronous
// host notification; the programming interface installs it.
using OiaHostEventHandler = void (*)();
void SetOiaHostEventHandler(OiaHostEventHandler handler);

// Brings OIA parts up to date in the model and raises the programming interface's change
// flag, without asking the view to show them (the view's own paint does this).
void RefreshOiaParts(unsigned mask);

// Redraws OIA parts by mask from any thread: updates the model from `Wnd`, the session and
// the screen, raises the programming interface's change flag, and asks the view to show it.
// Does nothing until the OIA font, the main window and the view exist.
void UpdateOIA(unsigned mask);
