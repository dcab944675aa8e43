/*
 * Translates between keyboard records and the INI text that holds them. Reading fetches one value,
 * splits it into a fixed number of fields and parses them by position. Writing goes through the
 * shared Format functions, whether a value is stored at once by CKeyMapFile or collected in memory
 * by KeyMapText, so both routes give the same record text. Field order, number notation and the
 * modulo 2^32 sizes must therefore stay in step between the Format functions and the Read methods.
 * KeyMapText never touches a file; its caller takes the result from Text().
 */
#include "keymaps/key_map_file.h"

#include "keymaps/key_map_fields.h"
#include "platform/private_profile.h"

#include <cstdio>

namespace {

const char kGeneral[] = "KeysGeneral";
const char kKeys[] = "KEYS";
const char kShiftKeys[] = "SKEYS";
const char kAltMaps[] = "ALT MAPS";
// Passed as the default of every read, which tells an absent entry from an empty one. An entry
// whose value is exactly this word counts as absent too.
const char kMissing[] = "EMPTY";
// The longest value here with a fixed form, a key state record, needs at most 187 characters: two
// faces of 93 and a comma.
constexpr std::size_t kValueBuffer = 255;

// Uses four fields from `first` on without a bounds check. SplitFields returns exactly the count
// asked for, even for short text, so callers only have to ask for enough fields.
KeyRect RectFromFields(const std::vector<std::string_view>& f, std::size_t first)
{
    KeyRect r;
    r.left = ParseDecimal(f[first]);
    r.top = ParseDecimal(f[first + 1]);
    // Width and height add modulo 2^32, as the writer subtracted.
    r.right = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.left) +
                                        static_cast<std::uint32_t>(ParseDecimal(f[first + 2])));
    r.bottom = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.top) +
                                         static_cast<std::uint32_t>(ParseDecimal(f[first + 3])));
    return r;
}

// Unsigned subtraction keeps a reversed rectangle well defined: left 10 and right 5 give
// 0xFFFFFFFB, which FormatFace prints as -5, and RectFromFields adds back to 5.
std::uint32_t Width(const KeyRect& r) { return static_cast<std::uint32_t>(r.right) - static_cast<std::uint32_t>(r.left); }
std::uint32_t Height(const KeyRect& r) { return static_cast<std::uint32_t>(r.bottom) - static_cast<std::uint32_t>(r.top); }

// Takes eight fields from `first` on, in the order FormatFace writes them.
KeyFace FaceFromFields(const std::vector<std::string_view>& f, std::size_t first)
{
    KeyFace face;
    face.rect = RectFromFields(f, first);
    face.nFunction = ParseDecimal(f[first + 4]);
    face.nAssignable = ParseDecimal(f[first + 5]);
    // FormatFace puts "0x" before both codes, and these are the two characters skipped here.
    face.nCode = ParseHexSkipTwo(f[first + 6]);
    face.nCodeFlags = ParseHexSkipTwo(f[first + 7]);
    return face;
}

std::string FormatFace(const KeyFace& face)
{
    // A face takes at most 93 characters: six integers of up to 11, seven commas and two codes of
    // up to 10.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%i,%i,%i,%i,%i,%i,0x%.4x,0x%.4x", face.rect.left, face.rect.top,
                  static_cast<std::int32_t>(Width(face.rect)), static_cast<std::int32_t>(Height(face.rect)),
                  face.nFunction, face.nAssignable, face.nCode, face.nCodeFlags);
    return buf;
}

std::string Without(const std::string& text, std::string_view drop)
{
    std::string out;
    for (char c : text)
        if (drop.find(c) == std::string_view::npos)
            out += c;
    return out;
}

// A comma in a name would shift all later fields, a line break would end the record early, and
// "A=B" would come back from AfterFirstEquals as "B".
std::string NameWithoutSeparators(const std::string& name) { return Without(name, ",=\r\n"); }

std::string Numbered(const char* prefix, std::uint32_t index)
{
    return prefix + std::to_string(index);
}

} // namespace

std::string KeyRecordName(std::uint32_t index) { return Numbered("Key", index); }

std::string ShiftKeyRecordName(std::uint32_t index) { return Numbered("SKey", index); }

// Key 3 in state 1 is "Key3_1", stored in the same section as "Key3" itself.
std::string KeyStateRecordName(std::uint32_t index, std::uint32_t state)
{
    return KeyRecordName(index) + "_" + std::to_string(state);
}

std::string CKeyMapFile::ReadValue(const std::string& section, const std::string& key) const
{
    return GetPrivateProfileString(section, key, kMissing, m_strPath, kValueBuffer);
}

std::uint32_t CKeyMapFile::ReadCount(const std::string& key) const
{
    std::string v = ReadValue(kGeneral, key);
    return v == kMissing ? 0 : ParseCount(v);
}

std::uint32_t CKeyMapFile::GetKeyCount() const { return ReadCount("Keys"); }
std::uint32_t CKeyMapFile::GetStateCount() const { return ReadCount("States"); }
std::uint32_t CKeyMapFile::GetShiftKeyCount() const { return ReadCount("SKeys"); }

std::string CKeyMapFile::GetTitle() const
{
    std::string v = ReadValue(kGeneral, "Title");
    return v == kMissing ? std::string() : v;
}

KeyRecord CKeyMapFile::ReadKey(std::uint32_t index) const
{
    KeyRecord key;
    std::string v = ReadValue(kKeys, KeyRecordName(index));
    if (v == kMissing)
        return key;
    // The name comes first, then x, y, width and height, then the code.
    std::vector<std::string_view> f = SplitFields(AfterFirstEquals(v), 6);
    key.strName = std::string(f[0]);
    key.rect = RectFromFields(f, 1);
    key.nCode = ParseHex(f[5]);
    return key;
}

KeyStateRecord CKeyMapFile::ReadKeyState(std::uint32_t index, std::uint32_t state) const
{
    KeyStateRecord rec;
    std::string v = ReadValue(kKeys, KeyStateRecordName(index, state));
    if (v == kMissing)
        return rec;
    // Fields 0 to 7 are the default face and 8 to 15 the current one. If the second half is
    // absent, the current face is all zeros and IsRemapped() is true unless the default is zero as
    // well.
    std::vector<std::string_view> f = SplitFields(AfterFirstEquals(v), 16);
    rec.defaultFace = FaceFromFields(f, 0);
    rec.currentFace = FaceFromFields(f, 8);
    return rec;
}

// `out` keeps its old contents when the entry is missing.
bool CKeyMapFile::ReadShiftKey(std::uint32_t index, ShiftKeyRecord& out) const
{
    std::string v = ReadValue(kShiftKeys, ShiftKeyRecordName(index));
    if (v == kMissing)
        return false;
    std::vector<std::string_view> f = SplitFields(AfterFirstEquals(v), 2);
    out.nCode = ParseHexSkipTwo(f[0]);
    out.nState = static_cast<std::uint32_t>(ParseDecimal(f[1]));
    return true;
}

bool CKeyMapFile::ReadAltMaps(std::vector<AltFace>& out) const
{
    std::string count = ReadValue(kGeneral, "AltMaps");
    if (count == kMissing)
        return false;
    std::uint32_t n = ParseCount(count);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string v = ReadValue(kAltMaps, Numbered("Alt", i));
        // A gap in the numbering is skipped, so a face's position in `out` can differ from its
        // "Alt" number. Entries numbered at or above the stated count are not read.
        if (v == kMissing)
            continue;
        std::vector<std::string_view> f = SplitFields(AfterFirstEquals(v), 8);
        out.push_back({RectFromFields(f, 0), RectFromFields(f, 4)});
    }
    return true;
}

bool CKeyMapFile::WriteValue(const std::string& section, const std::string& key, const std::string& value) const
{
    return WritePrivateProfileString(section, key, value, m_strPath);
}

bool CKeyMapFile::WriteTitle(const std::string& title) const { return WriteValue(kGeneral, "Title", title); }
bool CKeyMapFile::WriteKeyCount(std::uint32_t n) const { return WriteValue(kGeneral, "Keys", std::to_string(n)); }
bool CKeyMapFile::WriteStateCount(std::uint32_t n) const { return WriteValue(kGeneral, "States", std::to_string(n)); }
bool CKeyMapFile::WriteShiftKeyCount(std::uint32_t n) const { return WriteValue(kGeneral, "SKeys", std::to_string(n)); }

std::string FormatKeyRecord(const std::string& name, const KeyRect& rect, std::uint32_t code)
{
    char buf[64];
    // Coordinates are written unsigned here but signed in FormatFace. A left of -1 becomes
    // 4294967295, which ParseDecimal turns back into -1. The numbers need at most 55 characters,
    // and the name is joined outside the buffer, so its length does not matter.
    std::snprintf(buf, sizeof buf, ",%u,%u,%u,%u,0x%.4x", static_cast<std::uint32_t>(rect.left),
                  static_cast<std::uint32_t>(rect.top), Width(rect), Height(rect), code);
    return NameWithoutSeparators(name) + buf;
}

std::string FormatKeyStateRecord(const KeyFace& defaultFace, const KeyFace& currentFace)
{
    return FormatFace(defaultFace) + "," + FormatFace(currentFace);
}

std::string FormatShiftKeyRecord(std::uint32_t code, std::uint32_t state)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "0x%.4x,%u", code, state);
    return buf;
}

bool CKeyMapFile::WriteKey(std::uint32_t index, const std::string& name, const KeyRect& rect,
                           std::uint32_t code) const
{
    return WriteValue(kKeys, KeyRecordName(index), FormatKeyRecord(name, rect, code));
}

bool CKeyMapFile::WriteKeyState(std::uint32_t index, std::uint32_t state, const KeyFace& defaultFace,
                                const KeyFace& currentFace) const
{
    return WriteValue(kKeys, KeyStateRecordName(index, state), FormatKeyStateRecord(defaultFace, currentFace));
}

bool CKeyMapFile::WriteShiftKey(std::uint32_t index, std::uint32_t code, std::uint32_t state) const
{
    return WriteValue(kShiftKeys, ShiftKeyRecordName(index), FormatShiftKeyRecord(code, state));
}

namespace {

std::string Line(const std::string& key, const std::string& value) { return key + "=" + value + "\r\n"; }

std::string Header(const std::string& section) { return "[" + section + "]\r\n"; }

} // namespace

// The counts are written as given and not checked against the later Add calls, so the caller must
// pass the numbers it will really add. The title loses only its line breaks, because GetTitle
// takes the value whole and commas or "=" do no harm there.
KeyMapText::KeyMapText(std::uint32_t keys, std::uint32_t states, std::uint32_t shiftKeys, const std::string& title)
{
    m_strGeneral = Header(kGeneral) + Line("Keys", std::to_string(keys)) + Line("States", std::to_string(states)) +
                   Line("SKeys", std::to_string(shiftKeys)) + Line("Title", Without(title, "\r\n"));
}

void KeyMapText::AddKey(std::uint32_t index, const std::string& name, const KeyRect& rect, std::uint32_t code)
{
    m_strKeys += Line(KeyRecordName(index), FormatKeyRecord(name, rect, code));
}

void KeyMapText::AddKeyState(std::uint32_t index, std::uint32_t state, const KeyFace& defaultFace,
                             const KeyFace& currentFace)
{
    // Goes into the same string as AddKey, so keys and states appear in the order of the calls.
    m_strKeys += Line(KeyStateRecordName(index, state), FormatKeyStateRecord(defaultFace, currentFace));
}

void KeyMapText::AddShiftKey(std::uint32_t index, std::uint32_t code, std::uint32_t state)
{
    m_strShiftKeys += Line(ShiftKeyRecordName(index), FormatShiftKeyRecord(code, state));
}

void KeyMapText::AddGeneralValue(const std::string& key, const std::string& value)
{
    // May be called at any time before Text(), even after keys were added, since each section has
    // its own string.
    m_strGeneral += Line(key, value);
}

// Joins the sections in a fixed order and changes nothing, so it can be called repeatedly. The
// keys header is present even without keys, while the shift key section is left out when empty.
std::string KeyMapText::Text() const
{
    std::string text = m_strGeneral + Header(kKeys) + m_strKeys;
    if (!m_strShiftKeys.empty())
        text += Header(kShiftKeys) + m_strShiftKeys;
    return text;
}
