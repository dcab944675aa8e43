/*
 * Reads and writes macro files, their delay files, and the macro assignments kept in Wnd and the
 * session file. A macro file starts with a fixed-size description and a two-byte marker; the
 * record functions convert between record bytes and fields. Paths are built on Wnd.szMacroDir,
 * which LoadMacroList sets itself before it fills MacroList. Assignments change in Wnd first and
 * then go to the session file in one batch, provided a session is loaded and its file is not
 * read-only.
 */
#include "automation/macro_file.h"

#include "core/file_names.h"
#include "core/helpers.h"
#include "core/ini_file.h"
#include "core/message_box.h"
#include "core/session_settings.h"
#include "core/wnd_data.h"
#include "platform/file_io.h"
#include "platform/private_profile.h"
#include "platform/string_table.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

// Sorted by file name when loaded. The macro manager addresses it by index alongside its own
// copies.
std::vector<MacroListEntry> MacroList;

namespace {

// These values mark a record only when both of its first two bytes hold them; KindOf tests that
// before anything else.
constexpr std::uint8_t kKindClick = 0x00, kKindResets = 0xF0, kKindDrag = 0xF1, kKindTransfer = 0xF2,
                       kKindEnd = 0xFF;
// Octal: read and write for the owner, nothing for others.
constexpr unsigned kPrivateFileMode = 0600;
// Stands directly after the description field. A file without it there is not listed as a macro.
constexpr char kMarker[2] = {'X', 'y'};

// Indexed by slot, in step with Wnd.EasyKey, and also used as the keys of the [EasyKey] section.
// There is no F4, so slot 3 is "F5" and slot 11 is "ShF1"; reordering the table would give saved
// slots to other keys.
constexpr const char* kEasyKeyNames[kEasyKeySlots] = {
    "F1",   "F2",   "F3",   "F5",   "F6",   "F7",   "F8",   "F9",    "F10",   "F11",   "F12",  "ShF1",
    "ShF2", "ShF3", "ShF4", "ShF5", "ShF6", "ShF7", "ShF8", "ShF9", "ShF10", "ShF11", "ShF12"};

// Taking the array by reference lets N be deduced. The last byte is overwritten even if it held
// text.
template <std::size_t N>
void Terminate(char (&text)[N])
{
    text[N - 1] = '\0';
}

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

bool EndsWithMac(const std::string& name)
{
    // The size must exceed 4, so a bare ".mac" with no name is refused. Case matters: "A.MAC" does
    // not match.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".mac") == 0;
}

std::string SessionFileOrEmpty() { return Wnd.bSessionLoaded ? std::string(Wnd.szSessionFile) : std::string(); }

std::string DefaultMacroDirectory()
{
    return JoinPath(Wnd.strUserDir, LoadResString(IDS_MACRO_SUBDIR).value_or("Macros/"));
}

std::string WithSeparator(std::string dir)
{
    // File names are appended directly to the folder, so it has to end in a slash.
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// A value written on Windows ("C:\Users\...") that names no folder here.
bool IsForeignFolder(const std::string& value)
{
    // Either a backslash or a colon as the second character marks the Windows style. Such a value
    // is still accepted if its native form is an existing folder.
    const bool windowsStyle = value.find('\\') != std::string::npos ||
                              (value.size() >= 2 && value[1] == ':');
    return windowsStyle && !DirectoryExists(NativePath(value));
}

std::string DelayText(int v) { return std::to_string(v); }

} // namespace

namespace {
// A record with flag 0 carries a code alone, so its other fields must be zero, just as KeyRecord
// builds it. With flag 1 the modifier, flags and repeat may hold anything.
MacroRecordKind KeyKindOf(const MacroRecord& r)
{
    if (r.zero != 0 || r.flag > 1 || (r.flag == 0 && (r.kind1 || r.word1 || r.word2)))
        return MacroRecordKind::Unknown;
    return MacroRecordKind::Key;
}
} // namespace

// Equal first bytes select the special kinds. A key whose code happens to equal its modifier
// reaches the default case and is judged as a key, and so is a record whose first bytes differ.
MacroRecordKind KindOf(const MacroRecord& r)
{
    if (r.kind0 != r.kind1)
        return KeyKindOf(r);
    switch (r.kind0) {
    case kKindClick: return MacroRecordKind::Click;
    case kKindResets: return MacroRecordKind::Resets;
    case kKindDrag: return MacroRecordKind::Drag;
    case kKindTransfer: return MacroRecordKind::FileTransfer;
    case kKindEnd: return MacroRecordKind::End;
    default: return KeyKindOf(r);
    }
}

// Words are stored low byte first whatever the machine's byte order: word1 = 0x1234 gives 0x34 in
// byte 2 and 0x12 in byte 3. DecodeRecord must mirror this layout.
std::array<std::uint8_t, kMacroRecordSize> EncodeRecord(const MacroRecord& r)
{
    return {r.kind0,
            r.kind1,
            std::uint8_t(r.word1 & 0xFF),
            std::uint8_t(r.word1 >> 8),
            std::uint8_t(r.word2 & 0xFF),
            std::uint8_t(r.word2 >> 8),
            r.flag,
            r.zero};
}

// Reads eight bytes without a length check; the caller must have that many.
MacroRecord DecodeRecord(const std::uint8_t* b)
{
    return {b[0], b[1], std::uint16_t(b[2] | b[3] << 8), std::uint16_t(b[4] | b[5] << 8), b[6], b[7]};
}

// For a character the modifier, flags and repeat are dropped, because KeyKindOf accepts a record
// with flag 0 only when they are zero.
MacroRecord KeyRecord(std::uint8_t code, std::uint8_t modifier, std::uint16_t flags, std::uint16_t repeat,
                      bool isKey)
{
    if (!isKey)
        return {code, 0, 0, 0, 0, 0};
    return {code, modifier, flags, repeat, 1, 0};
}

// Only the low byte of the count is kept, so 256 becomes 0.
MacroRecord ResetsRecord(unsigned count) { return {kKindResets, kKindResets, 0, std::uint16_t(count & 0xFF), 0, 0}; }

MacroRecord ClickRecord(std::uint8_t column, std::uint8_t row)
{
    // The column is the low byte and the row the high one: column 9, row 5 gives 0x0509.
    return {kKindClick, kKindClick, 0, std::uint16_t(column | row << 8), 0, 0};
}

MacroRecord DragRecord(std::uint8_t startColumn, std::uint8_t startRow, std::uint8_t endColumn, std::uint8_t endRow)
{
    return {kKindDrag, kKindDrag, std::uint16_t(startColumn | startRow << 8), std::uint16_t(endColumn | endRow << 8),
            0, 0};
}

MacroRecord EndRecord() { return {0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF}; }

// The block follows the two kind bytes as its raw memory image, so a change to the layout of
// FileTransferBlock changes the file format.
std::string FileTransferRecordBytes(const FileTransferBlock& block)
{
    std::string out(2 + sizeof block, '\0');
    out[0] = out[1] = char(kKindTransfer);
    std::memcpy(out.data() + 2, &block, sizeof block);
    return out;
}

// Brings each field handled here into range in place, for example a StructuredFieldSize of 1000
// becomes 2048. Texts get a terminator in their last byte, switches become 0 or 1, and the FTP
// client path is always emptied.
void SanitizeMacroTransferBlock(FileTransferBlock& b)
{
    Terminate(b.HostFileName);
    Terminate(b.PcFileName);
    Terminate(b.ProgramName);
    std::memset(b.FtpClientPath, 0, sizeof b.FtpClientPath);
    b.TransactionMonitor = Clamp(b.TransactionMonitor, 0, 2);
    b.HostAppend = b.HostAppend != 0;
    b.PcAppend = b.PcAppend != 0;
    b.Reserved = 0;
    b.Ascii = b.Ascii != 0;
    b.Crlf = b.Crlf != 0;
    b.IssueClear = b.IssueClear != 0;
    b.Direction = b.Direction != 0;
    b.StructuredFieldSize = Clamp(b.StructuredFieldSize, 2048, 32512);
    b.RecordLength = Clamp(b.RecordLength, 0, 32767);
    b.BlockSize = Clamp(b.BlockSize, 0, 32767);
    b.SpaceAllocation = Clamp(b.SpaceAllocation, 0, 32767);
    b.SpaceIncrement = Clamp(b.SpaceIncrement, 0, 32767);
    b.Timeout = Clamp(b.Timeout, 0, 999);
    b.RecordFormat = Clamp(b.RecordFormat, 0, 3);
    b.SpaceUnits = Clamp(b.SpaceUnits, 0, 2);
}

// Narrower than DelayKeyOf: Reset and Attn have a delay name but are not counted here. 0x0D counts
// only as a character, the other codes only as keys.
bool IsDelayedAidKey(std::uint8_t code, bool isKey)
{
    if (!isKey)
        return code == 0x0D;
    return code == 0x0C || (code >= 0x70 && code <= 0x87) || code == 0xC1 || code == 0xC2 || code == 0xFD;
}

const char* DelayKeyOf(std::uint8_t code, bool isKey)
{
    if (!isKey)
        return code == 0x0D ? "Enter" : nullptr;
    // PF1 stands at index 7 of DelayNameTable, so 0x72 gives 7 + 2 = 9, "PF3", and 0x87 gives 30,
    // the last entry.
    if (code >= 0x70 && code <= 0x87)
        return DelayNameTable[7 + (code - 0x70)].name;
    switch (code) {
    case 0x0C: return "Clear";
    case 0xFD: return "PA1";
    case 0xC1: return "PA2";
    case 0xC2: return "PA3";
    case 0xC3: return "Reset";
    case 0xF6: return "Attn";
    default: return nullptr;
    }
}

// Refusing separators keeps the file inside the macro folder, and refusing a leading dot also
// rules out "." and "..".
bool IsValidMacroName(std::string_view name)
{
    if (name.empty() || name.size() > kMacroNameMax || name.front() == '.')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

void GetMacroDirectory()
{
    std::string dir;
    const std::string session = SessionFileOrEmpty();
    CIniFile ini;
    if (!session.empty() && ini.Open(session, JoinPath(Wnd.strOverrideDir, "CNF override.ini"), true)) {
        std::string value;
        // "ERROR" is the default passed to GetString, so reading it back means the key has no
        // value. That, an empty value or a foreign folder leaves `dir` empty, and the default
        // folder is used below.
        if (ini.GetString("Macro", "MacroFilePath", value, "ERROR") && value != "ERROR" && !value.empty() &&
            !IsForeignFolder(value)) {
            if (value.rfind(".\\", 0) == 0 || value.rfind("./", 0) == 0)
                value.erase(0, 2);
            dir = NativePath(value);
        }
    }
    if (dir.empty())
        dir = DefaultMacroDirectory();
    SetText(Wnd.szMacroDir, WithSeparator(dir));
}

void GetDefaultMacroDirectory() { SetText(Wnd.szMacroDir, WithSeparator(DefaultMacroDirectory())); }

std::string MacroFilePath(std::string_view name)
{
    if (!IsValidMacroName(name))
        return {};
    return std::string(Wnd.szMacroDir) + std::string(name) + ".mac";
}

// Drops the last four characters without looking at them: "logon.mac" becomes "logon.dly".
std::string DelayFilePath(const std::string& macroPath)
{
    if (macroPath.size() < 4)
        return macroPath + ".dly";
    return macroPath.substr(0, macroPath.size() - 4) + ".dly";
}

// O_NOFOLLOW makes the open fail when the file itself is a symbolic link. A short file or a
// missing marker also gives false, and `description` is left alone in each case.
bool ReadMacroDescription(std::string& description, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char header[kMacroHeaderSize];
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (n != ssize_t(sizeof header) || std::memcmp(header + kMacroDescriptionSize, kMarker, 2) != 0)
        return false;
    // The stored field may be full to its last byte, and the assignment below needs a terminator.
    header[kMacroDescriptionSize - 1] = '\0';
    description = header;
    return true;
}

// Needs a file name of at least four characters; LoadMacroList admits only names that end in
// ".mac".
std::string MacroNameOf(const MacroListEntry& entry) { return entry.fileName.substr(0, entry.fileName.size() - 4); }

// Names are collected and sorted before any file is opened, as readdir gives no useful order.
// Files without a valid header are skipped and do not count towards kMacroListMax. The EasyKey
// marks come from Wnd.EasyKey, which must be filled beforehand.
void LoadMacroList()
{
    MacroList.clear();
    GetMacroDirectory();
    const std::string dir = Wnd.szMacroDir;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (EndsWithMac(name) && IsValidMacroName(name.substr(0, name.size() - 4)))
                names.push_back(std::move(name));
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (int(MacroList.size()) == kMacroListMax)
            break;
        MacroListEntry entry{name, {}, false};
        if (!ReadMacroDescription(entry.description, dir + name))
            continue;
        entry.easyKey = FindEasyKeySlot(MacroNameOf(entry)) >= 0;
        MacroList.push_back(std::move(entry));
    }
}

// An empty name is refused first, since it would otherwise match the first free slot.
int FindEasyKeySlot(std::string_view name)
{
    if (name.empty())
        return -1;
    for (int i = 0; i < kEasyKeySlots; ++i)
        if (name == Wnd.EasyKey[i])
            return i;
    return -1;
}

const char* EasyKeyName(int slot) { return slot >= 0 && slot < kEasyKeySlots ? kEasyKeyNames[slot] : nullptr; }

namespace {

// The assignments go into the session file only when one is loaded and may be written.
std::string WritableSessionFile()
{
    const std::string session = SessionFileOrEmpty();
    return session.empty() || IsReadOnlyFile(session) ? std::string() : session;
}

void WriteAssignments(std::string_view name, bool autoMacro, bool toolbar, bool easyKey, int slot)
{
    // the run takes the slot whether or not a session file can keep it
    std::vector<int> emptied;
    const bool slotChosen = easyKey && slot >= 0 && slot < kEasyKeySlots;
    // Gives the macro exactly one slot: the chosen one is set, and any other slot that names it is
    // emptied and remembered for the file. Moving a macro from slot 2 to 5 therefore writes two
    // keys.
    if (slotChosen) {
        SetText(Wnd.EasyKey[slot], std::string(name));
        for (int i = 0; i < kEasyKeySlots; ++i) {
            if (i != slot && name == Wnd.EasyKey[i]) {
                Wnd.EasyKey[i][0] = '\0';
                emptied.push_back(i);
            }
        }
    }
    const std::string session = WritableSessionFile();
    if (session.empty())
        return;
    // The values are taken from Wnd, not from `name`, so the caller must have put the auto and
    // toolbar names there already.
    PrivateProfileBatch batch(session);
    if (autoMacro)
        batch.WriteString("Connection", "AutoMacro", Wnd.szAutoMacro);
    if (toolbar)
        batch.WriteString("Connection", "ToolbarPlayMacro", Wnd.szToolbarPlayMacro);
    if (slotChosen) {
        batch.WriteString("EasyKey", kEasyKeyNames[slot], Wnd.EasyKey[slot]);
        for (int i : emptied)
            batch.WriteString("EasyKey", kEasyKeyNames[i], "");
    }
    batch.Commit();
}

} // namespace

// The path comes from Wnd.szMacroSaveFile and not from `name`, so the caller sets both to the same
// macro. The file's whole contents are replaced by the header, and assignments are touched only
// after that has succeeded.
bool WriteMacroHeader(std::string_view name, const char (&description)[kMacroDescriptionSize], bool autoMacro,
                      bool toolbar, bool easyKey, int slot)
{
    const std::string path = Wnd.szMacroSaveFile;
    // Copies the full array, zero bytes included, so that the marker lands at its fixed offset.
    std::string header(description, kMacroDescriptionSize);
    header[kMacroDescriptionSize - 1] = '\0';
    header.append(kMarker, 2);
    if (!IsValidMacroName(name) || !ReplaceFileContents(path, header, kPrivateFileMode)) {
        MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_CREATE_FAILED, path);
        return false;
    }
    WriteAssignments(name, autoMacro, toolbar, easyKey, slot);
    return true;
}

void ClearMacroAssignments(std::string_view name)
{
    const std::string session = WritableSessionFile();
    std::optional<PrivateProfileBatch> batch;
    // Wnd is cleared even when no session file can be written. The batch is opened at the first
    // match, so a macro without assignments leaves the session file alone.
    auto clear = [&](char* value, const char* section, const char* key) {
        if (name != value)
            return;
        value[0] = '\0';
        if (session.empty())
            return;
        if (!batch)
            batch.emplace(session);
        batch->WriteString(section, key, "");
    };
    clear(Wnd.szToolbarPlayMacro, "Connection", "ToolbarPlayMacro");
    clear(Wnd.szAutoMacro, "Connection", "AutoMacro");
    for (int i = 0; i < kEasyKeySlots; ++i)
        clear(Wnd.EasyKey[i], "EasyKey", kEasyKeyNames[i]);
    if (batch)
        batch->Commit();
}

// Only the description field changes; the marker and the records behind it are written back as
// read. The field is zeroed first so that no tail of a longer old text remains, and the cut leaves
// its last byte as the terminator.
bool RewriteMacroDescription(const std::string& path, const std::string& description)
{
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes || bytes->size() < kMacroHeaderSize)
        return false;
    std::string text = description.substr(0, kMacroDescriptionSize - 1);
    std::memset(bytes->data(), 0, kMacroDescriptionSize);
    std::memcpy(bytes->data(), text.data(), text.size());
    return ReplaceFileContents(path, *bytes, kPrivateFileMode);
}

// The order matters: DelayKeyOf computes the PF keys from index 7, and the delay arrays use the
// same indexes. The names are also the keys in the delay file.
const std::array<DelayName, kDelayKeyCount> DelayNameTable = {{
    {"Enter", 0}, {"Attn", 0},  {"Clear", 0}, {"Reset", 0}, {"PA1", 0},  {"PA2", 0},  {"PA3", 0},  {"PF1", 0},
    {"PF2", 0},   {"PF3", 0},   {"PF4", 0},   {"PF5", 0},   {"PF6", 0},  {"PF7", 0},  {"PF8", 0},  {"PF9", 0},
    {"PF10", 0},  {"PF11", 0},  {"PF12", 0},  {"PF13", 0},  {"PF14", 0}, {"PF15", 0}, {"PF16", 0}, {"PF17", 0},
    {"PF18", 0},  {"PF19", 0},  {"PF20", 0},  {"PF21", 0},  {"PF22", 0}, {"PF23", 0}, {"PF24", 0},
}};

namespace {
int ClampDelay(long long tenths) { return int(std::clamp<long long>(tenths, 0, kMaxDelayTenths)); }
} // namespace

std::array<int, kDelayKeyCount> ReadMacroDelays(const std::string& path)
{
    std::array<int, kDelayKeyCount> values{};
    for (int i = 0; i < kDelayKeyCount; ++i)
        values[i] = ClampDelay(GetPrivateProfileInt("Delays", DelayNameTable[i].name, 0, path));
    return values;
}

bool WriteMacroDelays(const std::string& path, const std::array<int, kDelayKeyCount>& values)
{
    // A missing file is first created empty with the owner-only mode; if that fails, nothing is
    // written.
    if (!FileExists(path) && !ReplaceFileContents(path, "", kPrivateFileMode))
        return false;
    PrivateProfileBatch batch(path, true);
    for (int i = 0; i < kDelayKeyCount; ++i)
        batch.WriteString("Delays", DelayNameTable[i].name, DelayText(ClampDelay(values[i])));
    return batch.Commit();
}

// A null key, as DelayKeyOf returns for keys without a delay, gives 0. The file holds tenths of a
// second, so 15 becomes 1500 ms.
std::uint32_t ReadDelayMs(const std::string& delayPath, const char* key)
{
    if (!key)
        return 0;
    const long long tenths = ClampDelay(GetPrivateProfileInt("Delays", key, 0, delayPath));
    return std::uint32_t(tenths * 100LL);
}
