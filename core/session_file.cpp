/*
 * Carries session settings between session files and the record Wnd, and applies them to the
 * running program. Reading and writing both walk the table from SessionSettings(), where codec and
 * flags say how a value is converted; a few keys get rules of their own. LoadSessionFile checks
 * the file, offers to convert an old name, decodes the settings and then applies their effects in
 * a fixed order. Saving gathers the keys in one batch and commits it once. Wnd.bModified links the
 * two: a save clears it, a load sets it when the colour scheme could not be loaded, and
 * PromptSaveIfModified acts on it.
 */
#include "core/session_file.h"

#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/policy.h"
#include "core/print_job_state.h"
#include "core/product_name.h"
#include "core/version_info.h"
#include "core/file_names.h"
#include "core/helpers.h"
#include "core/session_file_host.h"
#include "core/session_settings.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/private_profile.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"
#include "terminal/color_scheme_file.h"
#include "terminal/key_translation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

void LogWhenTracing(const std::string& text)
{
    if (Wnd.bTrace)
        WriteAuditLog(text);
}

constexpr std::int16_t kDisplaySession = 2;
constexpr std::int32_t kSnaConnection = 0;
constexpr std::int32_t kTn3270Connection = 1;
constexpr std::int32_t kDefaultDevModeSize = 148;
constexpr int kNoSaveSettings = 1;
constexpr std::int32_t kMaxDevModeSize = 65535;

bool Is(const SessionSetting& s, const char* section, const char* key)
{
    return std::strcmp(s.section, section) == 0 && std::strcmp(s.key, key) == 0;
}

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string DefaultName() { return LoadResString(IDS_DEFAULT_NAME).value_or(""); }

// ---- decoding ----

long long ReadNumber(const CIniFile& ini, const SessionSetting& s)
{
    int v = 0;
    ini.GetInt(s.section, s.key, v, s.fileNumber);
    long long n = v;
    // Rounds down to a multiple of 1024: 5000 / 1024 is 4, which gives 4096. Clamping comes
    // afterwards, so the limits have the last word even when they are not multiples of 1024.
    if (s.flags & kKiloRounded)
        n = n / 1024 * 1024;
    if (s.flags & kClamped)
        n = std::clamp<long long>(n, s.minValue, s.maxValue);
    return n;
}

long long ReadEnum(const CIniFile& ini, const SessionSetting& s)
{
    std::string v;
    // There are two different fallbacks: a missing key gives fileNumber, while a key with a word
    // that is not in the table gives otherValue.
    if (!ini.GetString(s.section, s.key, v))
        return s.fileNumber;
    for (const EnumWord& w : s.words)
        if (SameText(v, w.word))
            return w.value;
    return s.otherValue;
}

bool ReadBool(const CIniFile& ini, const SessionSetting& s)
{
    std::string v;
    // The default is passed as text so that it goes through the same comparison as a stored value.
    // Any text other than "true", in whatever case, counts as false, so "1" and "yes" do too.
    ini.GetString(s.section, s.key, v, s.fileNumber ? "True" : "False");
    return SameText(v, "true");
}

std::string ReadText(const CIniFile& ini, const SessionSetting& s)
{
    std::string v;
    ini.GetString(s.section, s.key, v, s.fileText);
    // The conversion also applies to the default text when the key is missing.
    return (s.flags & kPath) ? NativePath(v) : v;
}

void DecodeSetting(const CIniFile& ini, const SessionSetting& s, CWndData& w)
{
    switch (s.codec) {
    case SettingCodec::Bool:
        // The flag flips the meaning: "True" under kInverted is stored as 0. EncodeSetting applies
        // the same flip, so a value survives a save and a load.
        SetSettingNumber(s, w, ReadBool(ini, s) != ((s.flags & kInverted) != 0));
        break;
    case SettingCodec::Number:
        SetSettingNumber(s, w, ReadNumber(ini, s));
        break;
    case SettingCodec::Enum:
        SetSettingNumber(s, w, ReadEnum(ini, s));
        break;
    case SettingCodec::Text:
        SetSettingText(s, w, ReadText(ini, s));
        break;
    // Binary blocks do not fit a plain field; ReadDevMode and StoredPlacement read them.
    case SettingCodec::Struct:
        break;
    }
}

struct ModelAlias {
    const char* from;
    const char* to;
};

// Maps other spellings to one name per model; the E variants share the name of the plain model. No
// target is itself listed as a source, so one replacement is enough. The match is exact, including
// case.
constexpr ModelAlias kModelAliases[] = {
    {"IBM-3278-2", "IBM 3270 Model 2 (24 x 80)"}, {"IBM-3278-2-E", "IBM 3270 Model 2 (24 x 80)"},
    {"IBM 3270 Model 2E (24 x 80)", "IBM 3270 Model 2 (24 x 80)"},
    {"IBM-3278-3", "IBM 3270 Model 3 (32 x 80)"}, {"IBM-3278-3-E", "IBM 3270 Model 3 (32 x 80)"},
    {"IBM 3270 Model 3E (32 x 80)", "IBM 3270 Model 3 (32 x 80)"},
    {"IBM-3278-4", "IBM 3270 Model 4 (43 x 80)"}, {"IBM-3278-4-E", "IBM 3270 Model 4 (43 x 80)"},
    {"IBM 3270 Model 4E (43 x 80)", "IBM 3270 Model 4 (43 x 80)"},
    {"IBM-3278-5", "IBM 3270 Model 5 (27 x 132)"}, {"IBM-3278-5-E", "IBM 3270 Model 5 (27 x 132)"},
    {"IBM 3270 Model 5E (27 x 132)", "IBM 3270 Model 5 (27 x 132)"},
};

void NormaliseModelName(CWndData& w)
{
    for (const ModelAlias& a : kModelAliases)
        if (std::strcmp(w.szModelName, a.from) == 0) {
            SetText(w.szModelName, a.to);
            return;
        }
}

std::string FullPath(const std::string& name)
{
    // An empty name stays empty, so "no associated printer" does not turn into a folder path. A
    // relative name is tied to the current directory of this moment, and is kept as it is when
    // that directory cannot be read.
    if (name.empty() || name[0] == '/')
        return name;
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? JoinPath(cwd, name) : name;
}

// Rules that follow the plain decoding of a few keys.
void ApplyReadRule(const SessionSetting& s, CWndData& w)
{
    // Some rules depend on fields decoded from other keys, such as nSessionType here, so those
    // keys must have been read earlier. A session that is not a display session gets TN3270E
    // whatever the file says. The timeout rule multiplies by 60000, so 5 becomes 300000
    // milliseconds.
    if (Is(s, "Connection", "TN3270E") && w.nSessionType != kDisplaySession)
        w.bTN3270E = 1;
    else if (Is(s, "Connection", "ModelName"))
        NormaliseModelName(w);
    else if (Is(s, "Connection", "AutoConnect") && w.bDisableAutoConnect)
        w.bAutoConnect = 0;
    else if (Is(s, "Connection", "Trace"))
        w.bBinaryTrace = w.bTextTrace = w.bTrace ? 1 : 0;
    else if (Is(s, "Connection", "AssociatedPrinter"))
        SetText(w.szAssociatedPrinter, FullPath(w.szAssociatedPrinter));
    else if (Is(s, "Connection", "NoActivityTimeout"))
        w.nNoActivityTimeoutMs = w.nNoActivityTimeout * 60000;
    else if (Is(s, "Printer", "PrinterName") && !w.szPrinterName[0])
        SetText(w.szPrinterName, DefaultName());
    else if (Is(s, "Printer", "PrinterFileName"))
        SetText(w.szPrintFileName, w.szPrinterFileName);
    else if (Is(s, "PrintScreen", "PrinterName") && !w.szPrintScreenPrinterName[0])
        SetText(w.szPrintScreenPrinterName, DefaultName());
    else if (Is(s, "Color", "Scheme") && (!w.szColorScheme[0] || std::strcmp(w.szColorScheme, "__Default") == 0))
        SetText(w.szColorScheme, DefaultName());
}

// The LU name is read for SNA only; TN3270 empties it, trace playback leaves it.
bool ReadsLuName(CWndData& w)
{
    if (w.nConnection == kTn3270Connection)
        w.szLUName[0] = '\0';
    return w.nConnection == kSnaConnection;
}

void ReadSetting(const CIniFile& ini, const SessionSetting& s, CWndData& w)
{
    // A setting skipped here, or by the display test below, keeps the value the record already
    // had; it is not reset to its default.
    if (!s.field.locate || s.codec == SettingCodec::Struct || (s.flags & kNotLoaded))
        return;
    if ((s.flags & kDisplayOnly) && w.nSessionType != kDisplaySession)
        return;
    if (Is(s, "Connection", "LUName") && !ReadsLuName(w))
        return;
    DecodeSetting(ini, s, w);
    ApplyReadRule(s, w);
}

// A DEVMODE block from the session file itself. Its stated size is clamped to the bytes
// that the stored blob really holds, so a wrong size never allocates or reads past them.
void ReadDevMode(const std::string& path, const char* section, unsigned char*& block, std::int32_t& size)
{
    auto text = FindPrivateProfileString(section, "PrinterProperties", path);
    std::int32_t limit = kDefaultDevModeSize;
    // The stored text has two characters per byte and two extra ones, so 298 characters hold (298
    // - 2) / 2 = 148 bytes. Text shorter than two characters gives a limit of 0, which also avoids
    // an unsigned underflow in the subtraction. Without any text the limit stays at the default
    // size.
    if (text)
        limit = text->size() >= 2 ? static_cast<std::int32_t>(std::min<std::size_t>((text->size() - 2) / 2, kMaxDevModeSize)) : 0;
    std::int32_t wanted = std::clamp(size, 0, limit);
    ResizeDevMode(block, size, wanted);
    // After a failed decode the block is zeroed again, so that no partly decoded bytes are left in
    // it.
    if (text && !DecodeProfileStruct(*text, block, static_cast<std::size_t>(size)))
        std::memset(block, 0, static_cast<std::size_t>(size));
}

// ---- encoding ----

std::string EnumWordOf(const SessionSetting& s, long long value)
{
    // The first word with the value is written. If the table gives several words for one value, a
    // file that used a later one gets the first one on saving.
    for (const EnumWord& w : s.words)
        if (w.value == value)
            return w.word;
    return s.otherWord;
}

std::string EncodeSetting(const SessionSetting& s, const CWndData& w)
{
    switch (s.codec) {
    case SettingCodec::Bool:
        // The reverse of ReadBool with its flip: a field of 0 under kInverted is written as
        // "True", and reading that gives 0 again.
        return (GetSettingNumber(s, w) != 0) != ((s.flags & kInverted) != 0) ? "True" : "False";
    case SettingCodec::Number:
        return std::to_string(GetSettingNumber(s, w));
    case SettingCodec::Enum:
        return EnumWordOf(s, GetSettingNumber(s, w));
    case SettingCodec::Text:
        return GetSettingText(s, w);
    case SettingCodec::Struct:
        break;
    }
    return {};
}

bool SkippedOnWrite(const SessionSetting& s, const CWndData& w)
{
    // A skipped key is not removed: a rewrite that keeps the file's other keys leaves its old
    // value there, while a fresh file simply lacks it.
    return ((s.flags & kWriteIfSna) && w.nConnection != kSnaConnection) ||
           ((s.flags & kWriteIfAssocPrinter) && !w.bAssociatedPrinterDefined);
}

void WriteDevMode(PrivateProfileBatch& out, const char* section, const unsigned char* block, std::int32_t size)
{
    // Declared outside the if because block may point into it until WriteStruct has run. A missing
    // block is written as zeros of the stated size. A negative size counts as 0, as it would
    // otherwise turn into a huge std::size_t.
    std::string zeros;
    if (!block) {
        zeros.assign(static_cast<std::size_t>(std::max(size, 0)), '\0');
        block = reinterpret_cast<const unsigned char*>(zeros.data());
    }
    out.WriteStruct(section, "PrinterProperties", block, static_cast<std::size_t>(std::max(size, 0)));
}

void StorePlacement(PrivateProfileBatch& out, bool fit)
{
    WindowPlacement p;
    // The placement comes from the running window and not from the record being written, also for
    // WriteNewSessionRecord. When the host has none, the key is not written.
    if (!SessionFileHost().CurrentPlacement(p, fit))
        return;
    // The policy can hold back the placement of an ordinary save, but not that of a fitted one,
    // where storing it was asked for.
    if (fit || !IsExplorerRestricted(kNoSaveSettings)) {
        auto bytes = EncodePlacement(p);
        out.WriteStruct("General", "Placement", bytes.data(), bytes.size());
    }
}

void WriteSetting(PrivateProfileBatch& out, const SessionSetting& s, const CWndData& w, bool fit)
{
    // These keys must be tested before the general case, as their values do not come from
    // EncodeSetting. The product name written here is what IsSessionFileOfThisProgram compares on
    // loading; a file with another value is refused.
    if (Is(s, "Version", "Software"))
        out.WriteString(s.section, s.key, ProductName);
    else if (Is(s, "Version", "Version"))
        out.WriteString(s.section, s.key, szProductVersion);
    else if (Is(s, "General", "Placement"))
        StorePlacement(out, fit);
    else if (Is(s, "Printer", "PrinterProperties"))
        WriteDevMode(out, s.section, w.pPrinterDevMode, w.nPrinterDevModeSize);
    else if (Is(s, "PrintScreen", "PrinterProperties"))
        WriteDevMode(out, s.section, w.pPrintScreenDevMode, w.nPrintScreenDevModeSize);
    else if (!SkippedOnWrite(s, w))
        out.WriteString(s.section, s.key, EncodeSetting(s, w));
}

// ---- loading ----

bool CanOpenForReading(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Nothing is called after the failed open, so errno still holds its reason when
    // LoadSessionFile calls ReportFileOpenError.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsSessionFileOfThisProgram(const std::string& path)
{
    // Reads the file directly, before the override file comes into play, so an override cannot
    // make a foreign file pass.
    return FindPrivateProfileString("Version", "Software", path).value_or("") == ProductName;
}

// Moves "x.cnf" to "x.dcnf" without ever replacing an existing file.
bool MoveNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the no-replace rename is not supported here. Any other error is
    // final, including EEXIST for a target that is already there.
    if (errno != EINVAL && errno != ENOSYS) // the file system cannot refuse: link, then unlink
        return false;
    // link also refuses an existing target, so the rule holds on this path too. The old name is
    // removed only after the new one exists; if that removal fails, the result is false and both
    // names remain.
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

void ConvertOldFile(char (&path)[260])
{
    std::string old = path;
    if (!SameText(FileExtension(old), ".cnf"))
        return;
    if (MsgBoxFormat(MB_YESNO | MB_ICONQUESTION, IDS_CONVERT_CNF, old) != IDYES)
        return;
    // Cuts the four characters of ".cnf": "/a/x.cnf" becomes "/a/x.dcnf". The result is one
    // character longer, so its length has to be checked again. After a refusal or a failure the
    // load goes on with the old name.
    std::string renamed = old.substr(0, old.size() - 4) + ".dcnf";
    if (renamed.size() > kSessionPathMax || !MoveNoReplace(old, renamed)) {
        MsgBoxFormat(MB_ICONSTOP, IDS_CONVERT_CNF_FAILED, old);
        return;
    }
    SetText(path, renamed);
    // Makes the new name current as well, since a later save to the old one would create the
    // ".cnf" file again.
    SetSessionFileName(renamed);
}

std::optional<WindowPlacement> StoredPlacement(const CIniFile& ini)
{
    std::array<std::uint8_t, kPlacementBytes> bytes{};
    // Only display sessions use a stored placement. For other types, and when the block cannot be
    // read, ApplyPlacement falls back to the default frame size.
    if (Wnd.nSessionType != kDisplaySession || !ini.GetStruct("General", "Placement", bytes.data(), bytes.size()))
        return std::nullopt;
    return DecodePlacement(bytes);
}

// A stored placement keeps its left and top edges on the virtual screen; right and bottom
// stay as stored.
void ApplyPlacement(const CIniFile& ini)
{
    ISessionFileHost& host = SessionFileHost();
    auto p = StoredPlacement(ini);
    if (!p) {
        host.UseDefaultFrameSize();
        return;
    }
    int left = 0, top = 0;
    host.VirtualScreenOrigin(left, top);
    // With the origin at 0, a left edge of -300 becomes 0. With a monitor further left and an
    // origin of -1920, it stays at -300.
    p->left = std::max(p->left, left);
    p->top = std::max(p->top, top);
    host.ApplyPlacement(*p);
}

void ApplyPrinterSelection()
{
    std::string def = DefaultName();
    // ApplyReadRule put this default name in place of an empty one, so a file without a printer
    // name also ends up selecting the default printer.
    if (SameText(Wnd.szPrinterName, def))
        SessionFileHost().SelectDefaultPrinter();
    if (SameText(Wnd.szPrintScreenPrinterName, def))
        SessionFileHost().SelectDefaultPrintScreenPrinter();
}

void ApplyPrinterColors(ColorScheme& s)
{
    s.words[kBackground] = 0xC0C0C0;
    s.Foreground(kColorOia) = 0;
    s.words[kSingleBackground] = 1;
}

void ApplyColors()
{
    if (Wnd.nSessionType != kDisplaySession) {
        ApplyPrinterColors(Wnd.ColorScheme);
        Wnd.bColorSchemeLoaded = 1;
        return;
    }
    std::string def = DefaultName();
    if (SameText(Wnd.szColorScheme, def)) {
        SetDefaultColors(Wnd.ColorScheme);
        Wnd.bColorSchemeLoaded = 1;
        return;
    }
    Wnd.bColorSchemeLoaded = LoadColorScheme(Wnd.szColorScheme, Wnd.ColorScheme);
    // The name falls back to the default, but the flag stays 0. ApplyLoadedSettings turns that
    // into the modified mark, because the record now differs from the file.
    if (!Wnd.bColorSchemeLoaded) {
        MsgBoxFormat(MB_ICONEXCLAMATION, IDS_COLOR_SCHEME_MISSING, Wnd.szColorScheme);
        SetText(Wnd.szColorScheme, def);
    }
}

void ApplyHotSpots()
{
    if (!Wnd.strHotSpotScheme.empty() && !SessionFileHost().LoadHotSpotSet(Wnd.strHotSpotScheme)) {
        Wnd.bUseHotSpots = 0;
        Wnd.strHotSpotScheme.clear();
    }
}

// The effects of the settings just read on the running program, in the loader's order.
void ApplyLoadedSettings(const CIniFile& ini)
{
    ISessionFileHost& host = SessionFileHost();
    if (Wnd.bBlinkingCursor)
        host.RestartCursorBlink();
    ApplyPlacement(ini);
    // The font is fitted to the window, so the placement must have been applied before this.
    if (Wnd.bAutoFontSize)
        host.FitFontToWindow();
    ApplyPrinterSelection();
    ApplyColors();
    ApplyHotSpots();
    GetKeyboardMapDir();
    LoadKeyboardMap(false);
    if (Wnd.bAutoWindowSize)
        host.FitFrameToScreen();
    // Has to follow ApplyColors, which sets the flag. A load without trouble leaves the session
    // unmodified.
    Wnd.bModified = !Wnd.bColorSchemeLoaded;
    Wnd.bScreenBitmapValid = 0;
    host.RefreshView();
    host.UpdateWindowTitle();
}

bool CopyFileContents(const std::string& from, const std::string& to)
{
    auto bytes = ReadWholeFile(from);
    return bytes && ReplaceFileContents(to, *bytes);
}

void ReportFolderFailure(const std::string& path, unsigned id, const char* logText)
{
    if (IsSilentMode()) {
        char line[1024];
        // logText is used as the format, so it must contain exactly one %s, for the path. Longer
        // lines are cut to fit the buffer.
        std::snprintf(line, sizeof line, logText, path.c_str());
        LogWhenTracing(line);
    } else {
        MsgBoxFormat(MB_ICONEXCLAMATION, id, path);
    }
}

std::string SubFolder(unsigned id) { return JoinPath(Wnd.strUserDir, LoadResString(id).value_or("")); }

bool CreateKeyMapFolder()
{
    std::string keyMaps = SubFolder(IDS_KEYMAP_SUBDIR);
    // An existing folder ends the work here, so the supplied layouts are copied only when the
    // folder is first created. Layouts that the user changed or deleted are not brought back.
    if (DirectoryExists(keyMaps))
        return true;
    if (!EnsureDirectory(keyMaps)) {
        ReportFolderFailure(keyMaps, IDS_KEYMAP_DIR_FAILED, "Could not create the '%s' keyboard map directory.");
        return false;
    }
    std::string source = JoinPath(Wnd.strProgramDir, LoadResString(IDS_KEYMAP_SUBDIR).value_or(""));
    // The copies are a convenience: their results are not checked, and a layout that cannot be
    // copied does not make the function fail.
    for (const char* layout : {"101-key keyboard.ini", "122-key keyboard.ini"})
        CopyFileContents(JoinPath(source, layout), JoinPath(keyMaps, layout));
    return true;
}

bool CreateMacroFolder()
{
    std::string macros = SubFolder(IDS_MACRO_SUBDIR);
    // The existence test must come first, because EnsureDirectory returns false for a folder that
    // is already there and that would be reported as a failure.
    if (DirectoryExists(macros) || EnsureDirectory(macros))
        return true;
    ReportFolderFailure(macros, IDS_MACRO_DIR_FAILED, "Could not create the '%s' macro directory.");
    return false;
}

} // namespace

std::string SessionOverridePath() { return JoinPath(Wnd.strOverrideDir, "CNF override.ini"); }

void ResizeDevMode(unsigned char*& block, std::int32_t& size, std::int32_t newSize)
{
    // block must be null or come from new[], and pointers to the old block are invalid from here
    // on. The old contents are not carried over.
    delete[] block;
    size = std::max(newSize, 0);
    // The extra byte is not counted in size; it gives even an empty block one zero byte. The
    // closing parentheses zero the whole array.
    block = new unsigned char[static_cast<std::size_t>(size) + 1]();
}

void ReadSessionSettings(const CIniFile& ini, CWndData& w)
{
    std::lock_guard<std::mutex> printer(PrinterSettingsLock()); // a printer thread may copy them
    // Two passes over the same table: settings marked kReadFirst are decoded before the rest,
    // whatever their position, because later ones are skipped or adjusted according to values such
    // as the session type and the connection.
    for (const SessionSetting& s : SessionSettings())
        if (s.flags & kReadFirst)
            ReadSetting(ini, s, w);
    for (const SessionSetting& s : SessionSettings())
        if (!(s.flags & kReadFirst))
            ReadSetting(ini, s, w);
    // These run after both passes because they take the stated block sizes from the record. They
    // free and replace the blocks, so they must stay under the lock.
    ReadDevMode(ini.Path(), "Printer", w.pPrinterDevMode, w.nPrinterDevModeSize);
    ReadDevMode(ini.Path(), "PrintScreen", w.pPrintScreenDevMode, w.nPrintScreenDevModeSize);
}

bool LoadSessionFile(char (&path)[260])
{
    std::string found = FindFileIgnoringExtensionCase(NativePath(path));
    if (!CanOpenForReading(found)) {
        ReportFileOpenError(found);
        return false;
    }
    // The caller's buffer gets the name really found, for example with the extension in another
    // case, even if the file is then refused.
    SetText(path, found);
    if (!IsSessionFileOfThisProgram(found)) {
        MsgBoxFormat(MB_ICONSTOP, IDS_NOT_A_SESSION_FILE, found);
        return false;
    }
    // Must come before ini.Open, since a conversion renames the file and changes path.
    ConvertOldFile(path);
    CIniFile ini;
    if (!ini.Open(path, SessionOverridePath(), true)) {
        ReportFileOpenError(path);
        return false;
    }
    // The returns above leave the settings in Wnd alone; from here on they are overwritten. The
    // frame setup needs the session type decoded here, and comes before the placement is applied
    // to the frame.
    ReadSessionSettings(ini, Wnd);
    SessionFileHost().SetupFrameForSessionType();
    ApplyLoadedSettings(ini);
    return true;
}

static bool WriteRecordKeys(const CWndData& w, const std::string& path, bool fit, bool fresh)
{
    PrivateProfileBatch out(path, fresh);
    for (const SessionSetting& s : SessionSettings())
        WriteSetting(out, s, w, fit);
    // The settings are only gathered until Commit. The message takes its reason from errno, so no
    // other call may come between the failed Commit and strerror.
    if (!out.Commit()) {
        MsgBoxFormat(MB_ICONSTOP, IDS_SAVE_FAILED, path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool WriteNewSessionRecord(const CWndData& w, const std::string& path) { return WriteRecordKeys(w, path, false, true); }

static bool WriteSessionKeys(const std::string& path, bool fit, bool fresh)
{
    // The mark is cleared only after a successful commit, so a failed save is still offered again
    // later.
    if (!WriteRecordKeys(Wnd, path, fit, fresh))
        return false;
    Wnd.bModified = 0;
    SessionFileHost().UpdateWindowTitle();
    return true;
}

bool WriteSessionFile(const std::string& path, bool fit) { return WriteSessionKeys(path, fit, false); }

bool WriteNewSessionFile(const std::string& path, bool fit) { return WriteSessionKeys(path, fit, true); }

bool PromptSaveIfModified()
{
    // Without a current file name there is nowhere to save to, so the caller may go on even with
    // changes.
    if (!Wnd.bModified || !Wnd.szSessionFile[0])
        return true;
    // Starting from IDYES makes save-on-exit and the silent modes save without a question.
    int answer = IDYES;
    if (!Wnd.bSaveOnExit && !IsSilentMode()) {
        if (Wnd.bPrinterInstance)
            SessionFileHost().ShowMainWindow();
        // A printer instance offers no Cancel, so the user cannot stop the caller from this box.
        unsigned buttons = Wnd.bPrinterInstance ? MB_YESNO : MB_YESNOCANCEL;
        answer = MsgBoxFormat(buttons | MB_ICONEXCLAMATION, IDS_SAVE_CHANGES);
    }
    if (answer == IDCANCEL)
        return false;
    if (answer != IDYES)
        return true;
    // A failed save was reported; a watched session stays open so that nothing is lost.
    return WriteSessionFile(Wnd.szSessionFile, false) || IsSilentMode();
}

bool SetSessionFileName(const std::string& path)
{
    if (path.size() > kSessionPathMax)
        return false;
    SetText(Wnd.szSessionFile, path);
    // A bare name without a separator becomes the current file but leaves the title as it was.
    if (path.find_first_of("/\\") != std::string::npos)
        SetText(Wnd.szSessionTitle, FileNamePart(path));
    return true;
}

bool ResolveSessionFileName(const char* text)
{
    // Both names are cleared first, so after a false result no session file is current.
    Wnd.szSessionFile[0] = '\0';
    Wnd.szSessionTitle[0] = '\0';
    if (!text)
        return false;
    std::string name = text;
    if (name.empty() || name.size() > 260)
        return false;
    // Removes a pair of quotes, or an opening quote that has no partner. A closing quote alone is
    // kept.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    else if (!name.empty() && name.front() == '"')
        name.erase(0, 1);
    name = NativePath(name);
    if (FileExtension(name).empty())
        name += ".dcnf";
    // A bare name goes to the user folder: "orders" becomes "orders.dcnf" there. The suffix must
    // be added before the lookup below, which can then find a file whose extension has other case.
    // The length is checked again afterwards because folder and suffix have made the name longer.
    std::string full = FolderPart(name).empty() ? JoinPath(Wnd.strUserDir, name) : name;
    full = FindFileIgnoringExtensionCase(full);
    if (full.size() > kSessionPathMax) {
        MsgBoxFormat(MB_ICONSTOP, IDS_PATH_TOO_LONG, full);
        return false;
    }
    SetText(Wnd.szSessionFile, full);
    SetText(Wnd.szSessionTitle, FileNamePart(full));
    return true;
}

void ReportFileOpenError(const std::string& path)
{
    // Read before anything else can overwrite errno. For the same reason callers must come here
    // directly after the call that failed.
    std::string reason = std::strerror(errno);
    if (IsSilentMode())
        LogWhenTracing(path + ":  " + reason);
    else
        UiSink().MessageBox(path + "\n\n" + reason, ProductName, MB_ICONSTOP);
}

bool EnsureDirectory(const std::string& path)
{
    return !DirectoryExists(path) && CreateFolderPath(path);
}

bool CreateUserDirectories()
{
    bool ok = DirectoryExists(Wnd.strUserDir) || EnsureDirectory(Wnd.strUserDir);
    // The call stands to the left of && so that it runs even when an earlier step failed; with the
    // operands swapped, a failure would skip the remaining folders.
    ok = CreateKeyMapFolder() && ok;
    return CreateMacroFolder() && ok;
}
