// Macro files (".mac": a 256-byte description, the marker "Xy", then 8-byte records) and
// their delay files (".dly": 31 [Delays] values in tenths of a second), the macro folder,
// the list of macros in it and the names that may stand for a macro.
#pragma once

#include "automation/file_transfer_block.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMacroDescriptionSize = 256;
inline constexpr std::size_t kMacroHeaderSize = 258;
inline constexpr std::size_t kMacroRecordSize = 8;
inline constexpr std::size_t kMacroNameMax = 29;
inline constexpr int kMacroListMax = 100;
inline constexpr int kEasyKeySlots = 23;
inline constexpr int kDelayKeyCount = 31;
// A delay above ten minutes is taken as ten minutes.
inline constexpr int kMaxDelayTenths = 6000;

inline constexpr unsigned IDS_MACRO_CREATE_FAILED = 61282;

// The 8-byte record; multi-byte fields little-endian on disk.
struct MacroRecord {
    std::uint8_t kind0 = 0, kind1 = 0;
    std::uint16_t word1 = 0, word2 = 0;
    std::uint8_t flag = 0, zero = 0;

    bool operator==(const MacroRecord&) const = default;
};

// Unknown: a record no writer makes (a flag other than 0 or 1, a non-zero last byte, a
// character record with other bytes set); the player skips it whole.
enum class MacroRecordKind { Click, Resets, Drag, FileTransfer, End, Key, Unknown };

MacroRecordKind KindOf(const MacroRecord& r);
std::array<std::uint8_t, kMacroRecordSize> EncodeRecord(const MacroRecord& r);
MacroRecord DecodeRecord(const std::uint8_t* bytes);

MacroRecord KeyRecord(std::uint8_t code, std::uint8_t modifier, std::uint16_t flags, std::uint16_t repeat,
                      bool isKey);
MacroRecord ResetsRecord(unsigned count);
MacroRecord ClickRecord(std::uint8_t column, std::uint8_t row);
MacroRecord DragRecord(std::uint8_t startColumn, std::uint8_t startRow, std::uint8_t endColumn,
                       std::uint8_t endRow);
MacroRecord EndRecord();

// The file-transfer record: its 8 bytes followed by the other 850 bytes of the block.
std::string FileTransferRecordBytes(const FileTransferBlock& block);
// A block read from a macro file made safe to use: every text field terminated, the FTP
// client path emptied, sizes, time-out and enumerations within what the dialog allows.
void SanitizeMacroTransferBlock(FileTransferBlock& block);

// A character record of Enter, or a key record of Clear, PF1-PF24, PA1-PA3.
bool IsDelayedAidKey(std::uint8_t code, bool isKey);
// The [Delays] key of a record, or nullptr when it has none.
const char* DelayKeyOf(std::uint8_t code, bool isKey);

// A name that can be a file name in the macro folder: 1 to 29 characters, no "/" or "\",
// no leading ".", no control character.
bool IsValidMacroName(std::string_view name);

// Wnd.szMacroDir from [Macro] MacroFilePath of the session file (override file first), or
// the default folder; it ends with a separator.
void GetMacroDirectory();
void GetDefaultMacroDirectory();
// Wnd.szMacroDir + name + ".mac"; empty for a name that is not valid.
std::string MacroFilePath(std::string_view name);
// The delay file beside a macro file: its four-character extension replaced by ".dly".
std::string DelayFilePath(const std::string& macroPath);

// True with the description (cut at 255 characters) when the file has a whole header
// with the marker.
bool ReadMacroDescription(std::string& description, const std::string& path);

struct MacroListEntry {
    std::string fileName; // with ".mac"
    std::string description;
    bool easyKey = false;
};
// Wnd.MacroList: the macros of the macro folder, sorted by name, at most 100.
extern std::vector<MacroListEntry> MacroList;
void LoadMacroList();
// The name without its ".mac".
std::string MacroNameOf(const MacroListEntry& entry);

// The first EasyKey slot (0-22) that holds the name, or -1.
int FindEasyKeySlot(std::string_view name);
// The [EasyKey] key of a slot: "F1"-"F3", "F5"-"F12", "ShF1"-"ShF12".
const char* EasyKeyName(int slot);

// Creates Wnd.szMacroSaveFile with the header (0600, crash-safe replace), then writes the
// assignments the flags ask for into the session file when one is loaded and writable.
bool WriteMacroHeader(std::string_view name, const char (&description)[kMacroDescriptionSize], bool autoMacro,
                      bool toolbar, bool easyKey, int slot);
// Empties the tool-bar, automatic and EasyKey settings that name the macro, in Wnd and,
// when one is loaded and writable, in the session file.
void ClearMacroAssignments(std::string_view name);
// Rewrites the description bytes of an existing macro file in place; false when it cannot.
bool RewriteMacroDescription(const std::string& path, const std::string& description);

struct DelayName {
    char name[32];
    std::int32_t defaultValue;
};
extern const std::array<DelayName, kDelayKeyCount> DelayNameTable;

// The 31 values of a delay file, each clamped to 0..kMaxDelayTenths; a missing key is 0.
std::array<int, kDelayKeyCount> ReadMacroDelays(const std::string& path);
// Writes all 31 keys (0600, crash-safe replace).
bool WriteMacroDelays(const std::string& path, const std::array<int, kDelayKeyCount>& values);
// The delay of one [Delays] key in milliseconds, clamped, computed in 64 bits.
std::uint32_t ReadDelayMs(const std::string& delayPath, const char* key);
