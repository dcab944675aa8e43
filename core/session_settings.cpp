/*
 * Builds the table of stored settings and moves values between a table row and the record field it
 * describes. The row builders fill one entry each, and chained calls adjust copies of it until
 * BuildSettings gathers the rows into a vector made on first use. The accessors find a field
 * through the row's locate function and pick the integer type from its width and sign, or treat it
 * as text. ApplySessionSettingDefaults walks the rows first and then sets further fields, some
 * derived from the values just reset, so the user folder must be in the record before it runs.
 */
#include "core/session_settings.h"

#include "core/file_names.h"
#include "core/helpers.h"
#include "platform/string_table.h"
#include "terminal/color_scheme.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Builders that keep the table one line per key.
struct S : SessionSetting {
    // Flags are added, not replaced, so a row can chain With and Clamp in either order. Like the
    // other modifiers it returns a changed copy, and the row it is called on stays as it was.
    S With(std::uint32_t f) const { S s = *this; s.flags |= f; return s; }
    // Sets the flag together with the bounds, because minValue and maxValue are both 0 in a row
    // without a clamp and mean nothing there.
    S Clamp(int lo, int hi) const { S s = With(kClamped); s.minValue = lo; s.maxValue = hi; return s; }
    // Keep and NoReset both make ApplyReset leave the field alone. They differ in what they tell
    // the reader: Keep says that the old value survives on purpose, None that this table does not
    // supply the fresh value.
    S Keep() const { S s = *this; s.reset = ResetKind::Keep; return s; }
    S NoReset() const { S s = *this; s.reset = ResetKind::None; return s; }
    // The overload must suit the codec: ApplyReset reads resetText for a Text row and resetNumber
    // for the others. A number given to a Text row would leave resetText as it was.
    S ResetTo(int n) const { S s = *this; s.reset = ResetKind::Value; s.resetNumber = n; return s; }
    S ResetTo(const char* t) const { S s = *this; s.reset = ResetKind::Value; s.resetText = t; return s; }
    // Stores only the id. The string is looked up on each reset, not when the table is built.
    S ResetRes(unsigned id) const { S s = *this; s.reset = ResetKind::ResString; s.resetResId = id; return s; }
    S ResetUserDir(unsigned id) const { S s = *this; s.reset = ResetKind::UserDirResString; s.resetResId = id; return s; }
};

// fileDef serves twice, as the value of a missing key and as the value of a fresh record. A
// ResetTo chained after the builder replaces only the second. The same holds for Num, Text and
// Enum.
S Bool(const char* sec, const char* key, SettingField f, bool fileDef)
{
    S s{};
    s.section = sec, s.key = key, s.codec = SettingCodec::Bool, s.field = f, s.fileNumber = fileDef;
    return s.ResetTo(fileDef);
}

S Num(const char* sec, const char* key, SettingField f, int fileDef)
{
    S s{};
    s.section = sec, s.key = key, s.codec = SettingCodec::Number, s.field = f, s.fileNumber = fileDef;
    return s.ResetTo(fileDef);
}

// The row keeps the pointers it is given and copies no characters, so section, key and default
// must outlive the table; string literals do.
S Text(const char* sec, const char* key, SettingField f, const char* fileDef = "")
{
    S s{};
    s.section = sec, s.key = key, s.codec = SettingCodec::Text, s.field = f, s.fileText = fileDef;
    return s.ResetTo(fileDef);
}

// The two fallbacks work in opposite directions and need not name the same choice. SessionType,
// for example, reads an unknown word as 2, the value of "Display", but writes a value that has no
// word as "Printer".
S Enum(const char* sec, const char* key, SettingField f, std::span<const EnumWord> words, int fileDef,
       int otherValue, const char* otherWord)
{
    S s{};
    s.section = sec, s.key = key, s.codec = SettingCodec::Enum, s.field = f, s.fileNumber = fileDef;
    s.words = words, s.otherValue = otherValue, s.otherWord = otherWord;
    return s.ResetTo(fileDef);
}

// Leaves the reset kind at None, so ApplyReset never touches a structure. The field may be left
// out, as for Placement; locate is then null and CopyField skips the row.
S Blob(const char* sec, const char* key, SettingField f = {})
{
    S s{};
    s.section = sec, s.key = key, s.codec = SettingCodec::Struct, s.field = f;
    return s;
}

// A row with a key but no record field. Its locate is null, so it must not reach the number or
// text accessors, which call locate without a test; ApplyReset returns before them because the
// reset kind is None.
S Fixed(const char* sec, const char* key)
{
    S s{};
    s.section = sec, s.key = key, s.codec = SettingCodec::Text;
    return s;
}

// In these lists the word is what the session file holds and the number is what the record field
// holds. Changing a word affects existing files, while changing a number affects the code that
// tests the field.
constexpr EnumWord kCursorTypes[] = {{"Underline", 0}, {"Half", 1}, {"Full", 2}};
constexpr EnumWord kBlinkRates[] = {{"Slow", 0}, {"Medium", 1}, {"Fast", 2}};
constexpr EnumWord kBlinks[] = {{"Blink", 0}, {"InverseBlink", 1}, {"Underline", 2}, {"Regular", 3}, {"Inverse", 4}};
constexpr EnumWord kConnections[] = {{"SNA", 0}, {"TN3270", 1}, {"Read Trace File", 2}};
// The values are not list positions: "Display" comes first but stands for 2. A lookup has to
// compare values rather than index the list.
constexpr EnumWord kSessionTypes[] = {{"Display", 2}, {"Printer", 0}};
// These words look like numbers but are matched as text: "101" is held in the field as 1, not as
// 101.
constexpr EnumWord kKeyboardTypes[] = {{"84", 0}, {"101", 1}, {"102", 2}, {"122", 3}};
constexpr EnumWord kMonitors[] = {{"CMS", 0}, {"TSO", 1}, {"CICS", 2}};
constexpr EnumWord kRecordFormats[] = {{"Default", 0}, {"Fixed", 1}, {"Variable", 2}, {"Undefined", 3}};
constexpr EnumWord kSpaceUnits[] = {{"Tracks", 0}, {"Cylinders", 1}, {"Blocks", 2}};

constexpr const char* kModel2 = "IBM 3270 Model 2 (24 x 80)";

// The number is the index in Wnd.EasyKey and the name is the key in the file. Keep makes the
// assigned keys survive a reset to defaults.
#define EASY_KEY(name, i) Text("EasyKey", name, WND_FIELD(EasyKey[i])).Keep()

// Built on first use, so that no static initialiser elsewhere can see it unfilled.
std::vector<SessionSetting> BuildSettings()
{
    // Row order is writer order, so moving a row changes the layout of written files. Where a
    // builder's default and a chained ResetTo differ, the first is for a file without the key and
    // the second for a fresh record: BlinkingCursor reads as 0 when missing but starts as 1. For
    // UseStandardColors the file default is in stored form, the negation of the field, so its true
    // corresponds to the field value 0 that ResetTo gives. Rows of the same key name, such as
    // FontName, are told apart by their section.
    const S kSettings[] = {
        Fixed("Version", "Software"),
        Fixed("Version", "Version"),

        Bool("General", "PromptOnClose", WND_FIELD(bPromptOnClose), false),
        Bool("General", "ExitOnDisconnect", WND_FIELD(bExitOnDisconnect), false).Keep(),
        Bool("General", "SaveOnExit", WND_FIELD(bSaveOnExit), false),
        Bool("General", "CheckRegistry", WND_FIELD(bCheckRegistry), false),
        Bool("General", "Toolbar", WND_FIELD(bShowToolBar), true),
        Bool("General", "StatusBar", WND_FIELD(bShowStatusBar), true),
        Bool("General", "BlinkingCursor", WND_FIELD(bBlinkingCursor), false).ResetTo(1),
        Bool("General", "ShowCrosshairs", WND_FIELD(bShowCrosshairs), false),
        Enum("General", "CursorType", WND_FIELD(nCursorType), kCursorTypes, 0, 0, "Underline"),
        Enum("General", "BlinkRate", WND_FIELD(nBlinkRate), kBlinkRates, 1, 1, "Medium"),
        Enum("General", "Blink", WND_FIELD(nBlink), kBlinks, 0, 0, "Blink"),
        Blob("General", "Placement").With(kDisplayOnly),

        Enum("Connection", "Connection", WND_FIELD(nConnection), kConnections, 0, 2, "Read Trace File")
            .With(kReadFirst).ResetTo(1),
        Bool("Connection", "TN3270E", WND_FIELD(bTN3270E), true),
        Bool("Connection", "ConnectViaAssociate", WND_FIELD(bConnectViaAssociate), false),
        Bool("Connection", "Responses", WND_FIELD(bResponses), false),
        Num("Connection", "PortNumber", WND_FIELD(nPortNumber), 23),
        Text("Connection", "HostName", WND_FIELD(szHostName)),
        Text("Connection", "ModelName", WND_FIELD(szModelName), kModel2),
        Text("Connection", "DeviceName", WND_FIELD(szDeviceName)),
        Bool("Connection", "AutoConnect", WND_FIELD(bAutoConnect), true),
        Bool("Connection", "AutoReconnect", WND_FIELD(bAutoReconnect), false),
        Bool("Connection", "AnyResource", WND_FIELD(bAnyResource), true),
        Bool("Connection", "BeepEnable", WND_FIELD(bBeepEnable), true),
        Bool("Connection", "AcceptEAB", WND_FIELD(bAcceptEAB), true),
        Text("Connection", "LUName", WND_FIELD(szLUName), "LU1").With(kWriteIfSna).ResetTo(""),
        Num("Connection", "HostCodePageID", WND_FIELD(nHostCodePageID), 10009),
        Text("Connection", "TraceFileName", WND_FIELD(szTraceFileName)).With(kPath),
        Bool("Connection", "Trace", WND_FIELD(bTrace), false).NoReset(),
        Text("Connection", "PhoneNumber", WND_FIELD(szPhoneNumber)),
        Text("Connection", "ToolbarPlayMacro", WND_FIELD(szToolbarPlayMacro)),
        Text("Connection", "AutoMacro", WND_FIELD(szAutoMacro)),
        Enum("Connection", "SessionType", WND_FIELD(nSessionType), kSessionTypes, 2, 2, "Printer").With(kReadFirst),
        Bool("Connection", "AssociatedPrinterDefined", WND_FIELD(bAssociatedPrinterDefined), false).Keep(),
        Text("Connection", "AssociatedPrinter", WND_FIELD(szAssociatedPrinter)).With(kWriteIfAssocPrinter | kPath).Keep(),
        Num("Connection", "NoActivityTimeout", WND_FIELD(nNoActivityTimeout), 0),

        EASY_KEY("F1", 0), EASY_KEY("F2", 1), EASY_KEY("F3", 2), EASY_KEY("F5", 3), EASY_KEY("F6", 4),
        EASY_KEY("F7", 5), EASY_KEY("F8", 6), EASY_KEY("F9", 7), EASY_KEY("F10", 8), EASY_KEY("F11", 9),
        EASY_KEY("F12", 10), EASY_KEY("ShF1", 11), EASY_KEY("ShF2", 12), EASY_KEY("ShF3", 13),
        EASY_KEY("ShF4", 14), EASY_KEY("ShF5", 15), EASY_KEY("ShF6", 16), EASY_KEY("ShF7", 17),
        EASY_KEY("ShF8", 18), EASY_KEY("ShF9", 19), EASY_KEY("ShF10", 20), EASY_KEY("ShF11", 21),
        EASY_KEY("ShF12", 22),

        Text("Macro", "MacroFilePath", WND_FIELD(szMacroDir)).With(kNotLoaded | kPath).ResetUserDir(IDS_MACRO_SUBDIR),

        Bool("ScreenFont", "AutoFontSize", WND_FIELD(bAutoFontSize), false).ResetTo(1),
        Text("ScreenFont", "FontName", WND_FIELD(szScreenFontName), "Fixedsys").ResetTo("Quillmark Orvane"),
        Num("ScreenFont", "CharHeight", WND_FIELD(nCharHeight), 15),
        Num("ScreenFont", "CharWidth", WND_FIELD(nCharWidth), 8),
        Num("ScreenFont", "FontWeight", WND_FIELD(nScreenFontWeight), 400),

        Text("Printer", "PrintTo", WND_FIELD(szPrintTo), "Printer"),
        Text("Printer", "PrinterName", WND_FIELD(szPrinterName)).NoReset(),
        Text("Printer", "PrinterFileName", WND_FIELD(szPrinterFileName)).With(kPath).ResetRes(IDS_PRINT_FILE_NAME),
        Bool("Printer", "EndPrintJobOnEB", WND_FIELD(bEndPrintJobOnEB), true),
        Bool("Printer", "RemoveLeadingFF", WND_FIELD(bRemoveLeadingFF), true),
        Num("Printer", "PrinterTimeout", WND_FIELD(nPrinterTimeout), 0),
        Bool("Printer", "SendFFAtEndOfJob", WND_FIELD(bSendFFAtEndOfJob), false),
        Bool("Printer", "SendCRLFAtEndOfJob", WND_FIELD(bSendCRLFAtEndOfJob), false),
        Bool("Printer", "ConvertFFtoCRLF", WND_FIELD(bConvertFFtoCRLF), false),
        Bool("Printer", "TranslateNonTransparent", WND_FIELD(bTranslateNonTransparent), true),
        Bool("Printer", "TranslateTransparent", WND_FIELD(bTranslateTransparent), false),
        Bool("Printer", "Append", WND_FIELD(bPrinterAppend), true),
        Num("Printer", "Copies", WND_FIELD(nPrinterCopies), 1),
        Num("Printer", "Orientation", WND_FIELD(nPrinterOrientation), 1),
        Num("Printer", "PrinterPropertiesSize", WND_FIELD(nPrinterDevModeSize), 148).NoReset(),
        Blob("Printer", "PrinterProperties", WND_FIELD(pPrinterDevMode)).With(kNoOverride),

        Text("PrinterFont", "FontName", WND_FIELD(lfPrinter.lfFaceName), "Fixedsys").ResetTo("Courier New"),
        Num("PrinterFont", "CharHeight", WND_FIELD(nPrinterCharHeight), 11).ResetTo(-11),
        Num("PrinterFont", "CharWidth", WND_FIELD(lfPrinter.lfWidth), 8).ResetTo(0),
        Bool("PrinterFont", "Italic", WND_FIELD(lfPrinter.lfItalic), false),
        Num("PrinterFont", "FontWeight", WND_FIELD(lfPrinter.lfWeight), 400),
        Num("PrinterFont", "FontSize", WND_FIELD(nPrinterFontSize), 8),

        Num("PrintScreen", "Copies", WND_FIELD(nPrintScreenCopies), 1),
        Text("PrintScreen", "FileName", WND_FIELD(szPrintScreenFileName)).With(kPath).ResetTo("screen.prn"),
        Bool("PrintScreen", "ToFile", WND_FIELD(bPrintScreenToFile), false),
        Bool("PrintScreen", "Append", WND_FIELD(bPrintScreenAppend), false),
        Text("PrintScreen", "PrinterName", WND_FIELD(szPrintScreenPrinterName)).NoReset(),
        Num("PrintScreen", "Orientation", WND_FIELD(nPrintScreenOrientation), 1),
        Num("PrintScreen", "PrinterPropertiesSize", WND_FIELD(nPrintScreenDevModeSize), 148).NoReset(),
        Blob("PrintScreen", "PrinterProperties", WND_FIELD(pPrintScreenDevMode)).With(kNoOverride),

        Text("Color", "Scheme", WND_FIELD(szColorScheme)).With(kDisplayOnly).ResetRes(IDS_DEFAULT_NAME),

        Bool("HotSpots", "UseHotSpots", WND_FIELD(bUseHotSpots), false),
        Bool("HotSpots", "UseBlackText", WND_FIELD(bHotSpotBlackText), false),
        Bool("HotSpots", "UseStandardColors", WND_FIELD(bHotSpotOwnColors), true).With(kInverted).ResetTo(0),
        Text("HotSpots", "Scheme", WND_FIELD(strHotSpotScheme)),

        Num("Keyboard", "BufferSize", WND_FIELD(nTypeAheadSize), 1000).Clamp(1, 1000),
        Enum("Keyboard", "Type", WND_FIELD(nKeyboardType), kKeyboardTypes, 1, 1, "101"),
        Bool("Keyboard", "Buffer", WND_FIELD(bTypeAhead), true),
        Num("Keyboard", "Delay", WND_FIELD(nKeyboardDelay), 0),
        Num("Keyboard", "UnlockDelay", WND_FIELD(nUnlockDelay), 200),
        Text("Keyboard", "KeyboardMapFilePath", WND_FIELD(szKeyMapDir)).With(kNotLoaded | kPath).ResetUserDir(IDS_KEYMAP_SUBDIR),
        Text("Keyboard", "CurrentKeyMap", WND_FIELD(szCurrentKeyMap)),
        Bool("Keyboard", "DragDropMapper", WND_FIELD(bDragDropMapper), false).ResetTo(1),

        Bool("Window", "AutoWindowSize", WND_FIELD(bAutoWindowSize), false),

        Bool("FileTransfer", "Ascii", WND_FIELD(FileTransfer.Ascii), true),
        Bool("FileTransfer", "Crlf", WND_FIELD(FileTransfer.Crlf), true),
        Bool("FileTransfer", "HostAppend", WND_FIELD(FileTransfer.HostAppend), false),
        Bool("FileTransfer", "IssueClear", WND_FIELD(FileTransfer.IssueClear), false),
        Text("FileTransfer", "HostFileName", WND_FIELD(FileTransfer.HostFileName)),
        Text("FileTransfer", "PcFileName", WND_FIELD(FileTransfer.PcFileName)).With(kPath),
        Text("FileTransfer", "ProgramName", WND_FIELD(FileTransfer.ProgramName), "IND$FILE"),
        Num("FileTransfer", "StructuredFieldSize", WND_FIELD(FileTransfer.StructuredFieldSize), 2048)
            .With(kKiloRounded).Clamp(2048, 32512),
        Num("FileTransfer", "RecordLength", WND_FIELD(FileTransfer.RecordLength), 0).Clamp(0, 32767),
        Num("FileTransfer", "BlockSize", WND_FIELD(FileTransfer.BlockSize), 0).Clamp(0, 32767).ResetTo(80),
        Num("FileTransfer", "SpaceAllocation", WND_FIELD(FileTransfer.SpaceAllocation), 0).Clamp(0, 32767),
        Num("FileTransfer", "SpaceIncrement", WND_FIELD(FileTransfer.SpaceIncrement), 0).Clamp(0, 32767),
        Num("FileTransfer", "Timeout", WND_FIELD(FileTransfer.Timeout), 0).Clamp(1, 999).ResetTo(30),
        Bool("FileTransfer", "CloseOnCompletion", WND_FIELD(bCloseOnCompletion), false),
        Enum("FileTransfer", "TransactionMonitor", WND_FIELD(FileTransfer.TransactionMonitor), kMonitors, 1, 1, "TSO"),
        Enum("FileTransfer", "RecordFormat", WND_FIELD(FileTransfer.RecordFormat), kRecordFormats, 0, 0, "Default"),
        Enum("FileTransfer", "SpaceUnits", WND_FIELD(FileTransfer.SpaceUnits), kSpaceUnits, 2, 2, "Blocks"),
    };
    // Copying into SessionSetting drops the builder type S. Nothing is lost, because S adds
    // functions but no data. The pointers and spans stay valid since they refer to string literals
    // and to the constant word lists above.
    return std::vector<SessionSetting>(std::begin(kSettings), std::end(kSettings));
}

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble
// with a field known only by address. T decides the sign: the byte 0xFF loads as -1 through int8_t
// and as 255 through uint8_t.
template <class T>
long long Load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The counterpart of Load. A value too large for T keeps its low bits only: 300 stored in one byte
// becomes 44. Range limits therefore have to be applied before this point.
template <class T>
void Store(void* p, long long value)
{
    T v = static_cast<T>(value);
    std::memcpy(p, &v, sizeof v);
}

// A string that cannot be loaded becomes an empty text, so a reset that uses it still completes.
std::string ResString(unsigned id) { return LoadResString(id).value_or(""); }

// Gives one field its fresh value. Kinds None and Keep return before the field is located, which
// is what lets rows without a field stay in the table.
void ApplyReset(const SessionSetting& s, CWndData& wnd)
{
    switch (s.reset) {
    case ResetKind::None:
    case ResetKind::Keep:
        return;
    case ResetKind::Value:
        // Booleans, enumerations and numbers all reset through resetNumber. Struct rows do not get
        // here, as Blob gives them no reset value.
        if (s.codec == SettingCodec::Text)
            SetSettingText(s, wnd, s.resetText);
        else
            SetSettingNumber(s, wnd, s.resetNumber);
        return;
    case ResetKind::ResString:
        SetSettingText(s, wnd, ResString(s.resetResId));
        return;
    case ResetKind::UserDirResString:
        // Reads strUserDir from the same record that is being reset, so the folder has to be set
        // beforehand. No row of the table changes it.
        SetSettingText(s, wnd, JoinPath(wnd.strUserDir, ResString(s.resetResId)));
        return;
    }
}

// The printer font description beyond its four stored members.
void ResetPrinterFont(LogFont& lf)
{
    // The CharHeight row resets nPrinterCharHeight, a separate field, to this same -11. The two
    // must be changed together or the font description and the stored height disagree in a fresh
    // record.
    lf.lfHeight = -11;
    lf.lfEscapement = 0;
    lf.lfOrientation = 0;
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 0;
    lf.lfCharSet = 0;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 0x22;
}

} // namespace

std::span<const SessionSetting> SessionSettings()
{
    // A function-local static is built once, even when several threads make the first call
    // together. The vector is not changed afterwards, so spans and row pointers handed out remain
    // valid until the program ends.
    static const std::vector<SessionSetting> table = BuildSettings();
    return table;
}

// A linear search in which both names must match, since keys such as Copies, Append and FontName
// occur in more than one section. The pointer returned belongs to the table.
const SessionSetting* FindSessionSetting(const std::string& section, const std::string& key)
{
    for (const SessionSetting& s : SessionSettings())
        if (strcasecmp(s.section, section.c_str()) == 0 && strcasecmp(s.key, key.c_str()) == 0)
            return &s;
    return nullptr;
}

// Widens the field to long long, which holds both the negative values of signed fields and the
// upper half of an unsigned 32-bit field. The row must have a number field.
long long GetSettingNumber(const SessionSetting& s, const CWndData& w)
{
    const void* p = s.field.In(w);
    switch (s.field.width) {
    case 1: return s.field.isSigned ? Load<std::int8_t>(p) : Load<std::uint8_t>(p);
    case 2: return s.field.isSigned ? Load<std::int16_t>(p) : Load<std::uint16_t>(p);
    // Every width other than 1 or 2 is taken as four bytes, so a wider field must not be given a
    // number row without a case of its own.
    default: return s.field.isSigned ? Load<std::int32_t>(p) : Load<std::uint32_t>(p);
    }
}

// Signedness does not matter when storing: -11 written as an unsigned 32-bit value has the same
// bits, and GetSettingNumber reads them back as -11 when the field is signed.
void SetSettingNumber(const SessionSetting& s, CWndData& w, long long value)
{
    void* p = s.field.In(w);
    switch (s.field.width) {
    case 1: Store<std::uint8_t>(p, value); break;
    case 2: Store<std::uint16_t>(p, value); break;
    default: Store<std::uint32_t>(p, value); break;
    }
}

// Handles both text forms, std::string and fixed char array, and returns a copy in either case.
std::string GetSettingText(const SessionSetting& s, const CWndData& w)
{
    if (s.field.isString)
        return *static_cast<const std::string*>(s.field.In(w));
    const char* p = static_cast<const char*>(s.field.In(w));
    // The length is bounded by the array, so an array filled to the end without a NUL is not read
    // past its last byte.
    return std::string(p, strnlen(p, s.field.width));
}

// A std::string field takes the whole value, whereas a char array takes what fits and loses the
// rest without a report.
void SetSettingText(const SessionSetting& s, CWndData& w, const std::string& value)
{
    if (s.field.isString) {
        *static_cast<std::string*>(s.field.In(w)) = value;
        return;
    }
    char* p = static_cast<char*>(s.field.In(w));
    // One byte is kept for the NUL: an array of 10 takes at most 9 bytes. Width is 0 only for
    // std::string fields, which have returned already, so the subtraction cannot wrap.
    std::size_t n = std::min<std::size_t>(value.size(), s.field.width - 1u);
    value.copy(p, n);
    // std::string::copy writes no terminator, so it is added here. An empty value gives n = 0 and
    // an empty string.
    p[n] = '\0';
}

// Copies without knowing the codec, so it serves numbers, texts and structures alike.
void CopyField(const SettingField& f, const CWndData& from, CWndData& to)
{
    // Rows without a field, such as the Version keys and Placement, are passed over, so a caller
    // can walk the whole table.
    if (!f.locate)
        return;
    // A std::string owns memory and needs its assignment operator; copying its bytes would leave
    // two objects with one buffer. The other fields are copied as bytes, and memmove also allows
    // both records to be the same one.
    if (f.isString)
        *static_cast<std::string*>(f.In(to)) = *static_cast<const std::string*>(f.In(from));
    else
        std::memmove(f.In(to), f.In(from), f.width);
}

void CopySetting(const SessionSetting& s, const CWndData& from, CWndData& to) { CopyField(s.field, from, to); }

// The loop has to come first: the statements after it override or read values that the rows have
// just set.
void ApplySessionSettingDefaults(CWndData& wnd)
{
    for (const SessionSetting& s : SessionSettings())
        ApplyReset(s, wnd);
    // A program driven through the programming interface starts without type-ahead.
    if (wnd.bHllapiMode)
        wnd.bTypeAhead = 0;
    // Converts minutes to milliseconds, so 1 would give 60000. The NoActivityTimeout row has just
    // set the minutes to 0, and the derived field has to follow or it would keep the old limit.
    wnd.nNoActivityTimeoutMs = wnd.nNoActivityTimeout * 60000;
    // Takes the name that the PrinterFileName row has just loaded from the resources, so it cannot
    // move above the loop.
    SetText(wnd.szPrintFileName, wnd.szPrinterFileName);
    SetText(wnd.szOIAFontName, "Quillmark Orvane OIA");
    // Leaves face name, width, italic and weight as the PrinterFont rows set them.
    ResetPrinterFont(wnd.lfPrinter);
    SetDefaultColors(wnd.ColorScheme);
}
