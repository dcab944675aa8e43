/*
 * Holds the assignments being edited in two arrays: m_columns gives the function row for a key and
 * state, m_places the one key and state of each function. The constructor fills both from the
 * built-in tables, LoadMap lays a map file's assignments over them, and Assign and Unassign change
 * both together. BuildSavedMap reads the file given to LoadMap again and puts in the codes from
 * m_columns, so LoadMap must come first and that file must still be readable when SaveMap runs.
 */
#include "keymaps/key_map_editor.h"

#include "keymaps/key_map_file.h"
#include "keymaps/map_command_line.h"
#include "platform/file_io.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::uint32_t kKeypadEnter = 0x11C;
constexpr std::uint32_t kRightCtrl = 0x11D;
constexpr std::uint32_t kRightCtrlNoCode = 0xFF06;
constexpr std::uint32_t kRightCtrlVirtualKey = 0xA3;
// Bounds on what a map may ask of the editor's loops.
constexpr std::uint32_t kMaxKeys = 1024;
constexpr std::uint32_t kMaxStates = 4;
constexpr std::uint32_t kMaxShiftKeys = 20;

// The default code the tables know the key by: the right Ctrl without a code of its own
// is its virtual key.
std::uint32_t TableCode(std::uint32_t keyCode, std::uint32_t d)
{
    return keyCode == kRightCtrl && d == kRightCtrlNoCode ? kRightCtrlVirtualKey : d;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

CKeyMapEditorModel::CKeyMapEditorModel()
{
    for (int row = 0; row < kEditorPcKeyRows; ++row)
        for (int s = 0; s < kEditorStates; ++s)
            m_columns[row][s] = EditorPcKeyTable[row].columns[s];
    for (int f = 0; f < kEditorFunctionRows; ++f)
        m_places[f] = EditorFunctionTable[f].initial;
}

void CKeyMapEditorModel::LoadMap(const std::string& path)
{
    m_strSource = path;
    CKeyMapFile map(path);
    std::uint32_t keys = std::min(map.GetKeyCount(), kMaxKeys);
    std::uint32_t states = std::min<std::uint32_t>(map.GetStateCount(), kEditorStates);
    for (std::uint32_t k = 0; k < keys; ++k) {
        std::uint32_t keyCode = map.ReadKey(k).nCode;
        bool rightCtrlRemapped = false;
        for (std::uint32_t s = 0; s < states; ++s) {
            KeyStateRecord rec = map.ReadKeyState(k, s);
            std::uint32_t d = rec.defaultFace.nCode;
            std::uint32_t e = rec.currentFace.nCode;
            bool assignable = rec.defaultFace.nAssignable != 0;
            bool remapped = assignable && e != d;
            bool rightCtrl = keyCode == kRightCtrl && d == kRightCtrlNoCode;
            if (rightCtrl && s == 0)
                rightCtrlRemapped = remapped;
            // The Shift and Ctrl states of a right Ctrl without its own code count only when its
            // first state is remapped. State 0 must therefore be read before the others.
            if (rightCtrl && s > 0 && !rightCtrlRemapped)
                assignable = remapped = false;
            d = TableCode(keyCode, d);
            int row = PcKeyRowOfCode(d);
            if (d > 0xFF || keyCode == kKeypadEnter || row < 0)
                continue;
            if (remapped) {
                int f = FunctionRowOfCode(e);
                m_columns[row][s] = f;
                if (f > 0)
                    m_places[f] = {static_cast<int>(s), row};
            } else {
                m_columns[row][s] = assignable ? kColumnNone : kColumnNotAssignable;
            }
        }
    }
}

std::vector<int> CKeyMapEditorModel::KeyList(int state) const
{
    std::vector<int> rows;
    // The closing row 71 holds kColumnEnd, which passes the test below, so each list ends with
    // "Not assigned".
    for (int row = 1; row < kEditorPcKeyRows; ++row)
        if (m_columns[row][state] != kColumnNotAssignable)
            rows.push_back(row);
    return rows;
}

int CKeyMapEditorModel::FunctionAt(int state, int keyRow) const
{
    for (int f = 1; f < kEditorFunctionRows; ++f)
        if (m_places[f] == EditorPlace{state, keyRow})
            return f;
    return 0;
}

void CKeyMapEditorModel::ClearPlace(int f)
{
    EditorPlace& p = m_places[f];
    // The column is cleared only while it still holds f, so a function put there since is not
    // erased. State -1 means no place and must not be used as an index.
    if (p.nState >= 0 && m_columns[p.nKeyRow][p.nState] == f)
        m_columns[p.nKeyRow][p.nState] = kColumnNone;
    p = {};
}

void CKeyMapEditorModel::Assign(int f, int keyRow, int state)
{
    // The function on the target key loses its place first, then f leaves its old one, and only
    // then is the new place written. Clearing f last would wipe the new assignment.
    if (int occupant = FunctionAt(state, keyRow))
        ClearPlace(occupant);
    ClearPlace(f);
    m_places[f] = {state, keyRow};
    m_columns[keyRow][state] = f;
}

void CKeyMapEditorModel::Unassign(int f) { ClearPlace(f); }

std::optional<std::string> CKeyMapEditorModel::BuildSavedMap() const
{
    std::optional<std::string> bytes = ReadWholeFile(m_strSource);
    if (!bytes)
        return std::nullopt;
    CKeyMapFile src(m_strSource);
    std::uint32_t keys = std::min(src.GetKeyCount(), kMaxKeys);
    // Up to four states are copied, but the model holds three; a fourth passes through with its
    // codes unchanged.
    std::uint32_t states = std::min(src.GetStateCount(), kMaxStates);
    std::uint32_t shiftKeys = std::min(src.GetShiftKeyCount(), kMaxShiftKeys);
    KeyMapText out(keys, states, shiftKeys, src.GetTitle());
    for (std::uint32_t k = 0; k < keys; ++k) {
        KeyRecord key = src.ReadKey(k);
        out.AddKey(k, key.strName, key.rect, key.nCode);
        for (std::uint32_t s = 0; s < states; ++s) {
            KeyStateRecord rec = src.ReadKeyState(k, s);
            std::uint32_t d = TableCode(key.nCode, rec.defaultFace.nCode);
            int row = PcKeyRowOfCode(d);
            if (rec.defaultFace.nAssignable != 0 && d <= 0xFF && row >= 0 && s < kEditorStates) {
                int f = m_columns[row][s];
                // With PF13 in the column of F1, f is 24 and the face gets 0x7C. A column of 0 or
                // below puts the key's default code back.
                rec.currentFace.nCode = f > 0 ? EditorFunctionTable[f].nCode : d;
                // A right Ctrl with no function gets its special default code back, the one by
                // which LoadMap recognises it.
                if (d == kRightCtrlVirtualKey && key.nCode == kRightCtrl && f <= 0)
                    rec.defaultFace.nCode = kRightCtrlNoCode;
            }
            out.AddKeyState(k, s, rec.defaultFace, rec.currentFace);
        }
    }
    for (std::uint32_t i = 0; i < shiftKeys; ++i) {
        ShiftKeyRecord sk;
        if (src.ReadShiftKey(i, sk))
            out.AddShiftKey(i, sk.nCode, sk.nState);
    }
    return out.Text();
}

bool CKeyMapEditorModel::SaveMap(const std::string& target) const
{
    std::optional<std::string> text = BuildSavedMap();
    return text && ReplaceFileContents(target, *text);
}

bool IsReservedMapName(const std::string& name)
{
    if (MapFileName(name).empty())
        return true;
    std::string lower = Lower(MapFileName(name));
    // Upper and lower case do not matter for the name passed in, but kTempMapName is compared as
    // it stands and has to be in lower case.
    return lower == Lower(kDefaultMapName) || lower == kTempMapName;
}
