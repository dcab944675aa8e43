// The one table of every setting that a session file stores: section, key, writer order,
// the field of the session record, its encoding and clamps, the value a missing key reads
// as, and the value of a fresh record. The session file reader and writer, the snapshot
// around the new-session wizard and the reset to defaults all walk this table.
#pragma once

#include "core/wnd_data.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

enum class SettingCodec : std::uint8_t {
    Bool,   // "True" / "False"; true when the value is "true" in any case
    Number, // decimal
    Enum,   // a word of the entry's list, compared without case
    Text,   // cut to the field's width
    Struct, // hex bytes with a check byte; handled by the session file code
};

// Where the field lies: a function that finds it in a record, its width in bytes and, for
// numbers, whether it is signed. A text field's width includes its NUL.
struct SettingField {
    void* (*locate)(CWndData&) = nullptr;
    std::uint16_t width = 0;
    bool isSigned = false;
    bool isText = false;      // a fixed char array
    bool isString = false;    // a std::string

    void* In(CWndData& w) const { return locate(w); }
    const void* In(const CWndData& w) const { return locate(const_cast<CWndData&>(w)); }
};

template <class R>
constexpr SettingField MakeSettingField(void* (*locate)(CWndData&))
{
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<T, std::string>)
        return {locate, 0, false, false, true};
    else if constexpr (std::is_array_v<T>)
        return {locate, static_cast<std::uint16_t>(sizeof(T)), false, true, false};
    else
        return {locate, static_cast<std::uint16_t>(sizeof(T)), std::is_signed_v<T>, false, false};
}

#define WND_FIELD(member)                                                                    \
    MakeSettingField<decltype(std::declval<CWndData&>().member)>(                            \
        [](CWndData& w) -> void* { return &w.member; })

struct EnumWord {
    const char* word;
    int value;
};

// How a fresh record gets the setting's value.
enum class ResetKind : std::uint8_t {
    None,            // not a field of its own, or set elsewhere in the reset
    Keep,            // not reset: keeps its value
    Value,           // resetNumber or resetText
    ResString,       // the resource string resetResId
    UserDirResString // the user folder followed by the resource string resetResId
};

// Conditions and post-read rules that a few keys carry.
enum SettingFlag : std::uint32_t {
    kReadFirst = 1u << 0,     // read before the rest: the session kind decides other reads
    kNotLoaded = 1u << 1,     // written only; other lookups read it
    kNoOverride = 1u << 2,    // read from the session file itself, never the override file
    kDisplayOnly = 1u << 3,   // read for display sessions only
    kInverted = 1u << 4,      // the file stores the negation of the field
    kWriteIfSna = 1u << 5,    // written only with an SNA connection
    kWriteIfAssocPrinter = 1u << 6, // written only while an associated printer is defined
    kClamped = 1u << 7,       // the value read is clamped to [minValue, maxValue]
    kKiloRounded = 1u << 8,   // cut toward zero to a multiple of 1,024 before the clamp
    kPath = 1u << 9,          // a file or folder path, perhaps stored in Windows form
};

struct SessionSetting {
    const char* section;
    const char* key;
    SettingCodec codec;
    SettingField field;
    std::uint32_t flags = 0;
    // missing key: the stored number (booleans 0/1, enumerations their value) or a text
    int fileNumber = 0;
    const char* fileText = "";
    // enumeration words in written form; a value without a word writes `otherWord`, and a
    // word that matches none reads as `otherValue`
    std::span<const EnumWord> words = {};
    int otherValue = 0;
    const char* otherWord = nullptr;
    int minValue = 0;
    int maxValue = 0;
    // fresh record: the field's own value (for kInverted the negation of what is stored)
    ResetKind reset = ResetKind::None;
    int resetNumber = 0;
    const char* resetText = "";
    unsigned resetResId = 0;
};

// Every stored setting in writer order: 14 sections, 128 keys.
std::span<const SessionSetting> SessionSettings();

// The entry of section/key (case-insensitive), or nullptr.
const SessionSetting* FindSessionSetting(const std::string& section, const std::string& key);

// Reads and writes a number field by its width and signedness.
long long GetSettingNumber(const SessionSetting& s, const CWndData& w);
void SetSettingNumber(const SessionSetting& s, CWndData& w, long long value);
std::string GetSettingText(const SessionSetting& s, const CWndData& w);
void SetSettingText(const SessionSetting& s, CWndData& w, const std::string& value);

// Copies a field, or a setting's field, from one record to another.
void CopyField(const SettingField& f, const CWndData& from, CWndData& to);
void CopySetting(const SessionSetting& s, const CWndData& from, CWndData& to);

// The values of a fresh record for every stored setting, and for the settings' own working
// fields (the printer font description, the print file name, the timeout in milliseconds,
// the OIA font and the built-in colours). Fields marked "keeps its value" are left alone.
void ApplySessionSettingDefaults(CWndData& wnd);

// Resource strings that the settings use.
inline constexpr unsigned IDS_DEFAULT_NAME = 61315;
inline constexpr unsigned IDS_PRINT_FILE_NAME = 61405;
inline constexpr unsigned IDS_KEYMAP_SUBDIR = 61417;
inline constexpr unsigned IDS_MACRO_SUBDIR = 61419;
