// The Session object: the session's configuration in Wnd under the session file's keys,
// and the session commands (open, connect, disconnect, save, transfer, macro, printer).
#include "automation/automation_members.h"

#include "automation/file_transfer.h"
#include "automation/macro_file.h"
#include "automation/macro_player.h"
#include "core/audit_log.h"
#include "core/file_names.h"
#include "core/policy.h"
#include "core/print_job_state.h"
#include "core/session_file.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/session_trace_files.h"
#include "host/tn3270.h"
#include "platform/ui_sink.h"
#include "terminal/color_scheme.h"
#include "terminal/commands.h"
#include "terminal/hot_spots.h"
#include "terminal/keyboard_view.h"
#include "terminal/messages.h"

#include <algorithm>
#include <filesystem>

namespace {

using K = AutoKind;
using T = AutoType;

// A transfer needs the general transfer policy and the one for its own direction; either being
// disabled refuses it.
constexpr int kPolicyTrace = 352, kPolicyTransfer = 400, kPolicySend = 401, kPolicyReceive = 402;
// [FileTransfer] StructuredFieldSize as the dialog and the loader keep it.
constexpr std::int32_t kMinFieldSize = 2048, kMaxFieldSize = 32512;
// DoTransfer looks for the direction word only within this many leading characters.
constexpr std::size_t kDirectionLength = 128;

void MarkModified()
{
    Wnd.bModified = 1;
    UpdateWindowTitle();
}

// A text field of Wnd; a longer value than `limit` is ignored.
template <std::size_t N>
AutoMember Text(const char* name, char (&field)[N], std::size_t limit = N - 1)
{
    // Capturing the reference parameter by reference binds to the field itself, so the accessors
    // go on working after this function returns. The default limit leaves room for the terminating
    // null; an explicit one must not exceed N - 1.
    return {name, K::Property, T::String, {}, [&field] { return AutoValue(std::string(field)); },
            [&field, limit](const AutoValue& v) {
                // With a limit of 8, eight characters are stored and nine change nothing, but the
                // set reports success in both cases.
                if (AutoText(v).size() <= limit)
                    SetText(field, AutoText(v));
                return true;
            },
            {}, {}};
}

template <class F>
AutoMember Number(const char* name, AutoType type, F& field, bool marks = false)
{
    return {name, K::Property, type, {}, [&field] { return AutoValue(std::int32_t(field)); },
            [&field, type, marks](const AutoValue& v) {
                // A Bool is normalised, so 5 is stored as 1. Other types are stored as given, with
                // no range check.
                field = F(type == T::Bool ? (AutoInt(v) ? 1 : 0) : AutoInt(v));
                // The old value is not compared, so with marks set even an assignment of the same
                // value marks the configuration modified.
                if (marks)
                    MarkModified();
                return true;
            },
            {}, {}};
}

AutoMember Flag(const char* name, std::int32_t& field, bool marks = false) { return Number(name, T::Bool, field, marks); }

// A setting a print job copies: set under the lock the job copies it under.
AutoMember PrinterSetting(AutoMember m)
{
    // The original setter is moved into the wrapper, which then takes its place. The member must
    // therefore have a setter: calling an empty std::function throws.
    m.set = [set = std::move(m.set)](const AutoValue& v) {
        // Held through the whole inner setter, including any MarkModified it does. A std::mutex
        // cannot be locked twice by one thread, so a wrapped setter must not take this lock
        // itself.
        std::lock_guard<std::mutex> settings(PrinterSettingsLock());
        return set(v);
    };
    return m;
}

// A property that reads as a constant and accepts a set that does nothing.
AutoMember Fixed(const char* name, AutoType type, AutoValue value)
{
    // The value is captured by copy, so it stays the same for the life of the table. The empty
    // setter lets scripts that assign the property carry on without an error.
    return {name, K::Property, type, {}, [value] { return value; }, [](const AutoValue&) { return true; }, {}, {}};
}

// An enumeration: its words by value, set by the lower-case words.
AutoMember Choice(const char* name, std::int32_t& field, std::vector<const char*> shown, std::vector<const char*> set,
                  const char* unknown)
{
    // Reading and setting use separate lists joined only by position, so shown and set must be in
    // the same order. For HostOS, setting "TSO" finds "tso" at index 1, stores 1 and reads back as
    // "TSO". A stored number outside the list reads as the unknown text.
    return {name, K::Property, T::String, {},
            [&field, shown, unknown] {
                return AutoValue(std::string(field >= 0 && std::size_t(field) < shown.size() ? shown[std::size_t(field)]
                                                                                            : unknown));
            },
            [&field, set](const AutoValue& v) {
                // The whole word must match, apart from case; anything else gives -1 and leaves
                // the field alone while the set still succeeds.
                const int i = WordIndex(AutoText(v), set);
                if (i >= 0)
                    field = i;
                return true;
            },
            {}, {}};
}

AutoMember Command(const char* name, std::function<bool(const AutoArgs&)> run, std::vector<AutoType> args = {})
{
    // Turns a plain bool function into the call slot, so the commands below need not build an
    // AutoValue. The function is moved in because the table keeps it.
    return {name, K::Method, T::Bool, std::move(args), {}, {},
            [run = std::move(run)](const AutoArgs& a) { return AutoBool(run(a)); }, {}};
}

AutoMember FrameCommand(const char* name, unsigned id)
{
    return Command(name, [id](const AutoArgs&) {
        // True means the command was posted to the frame, not that it was carried out.
        UiSink().Post(UiTarget::Frame, WM_COMMAND, id);
        return true;
    });
}

CSession* NewSession(std::int32_t connection)
{
    switch (connection) {
    case 0:
        // The tests run left to right: the loader hook must exist and succeed before the creator
        // hook is looked at. If one fails, Wnd.nConnection keeps its old value and null is
        // returned.
        if (Peers().LoadFmiInterface && Peers().LoadFmiInterface() && Peers().CreateSnaSession) {
            Wnd.bFmiBound = 1;
            Wnd.nConnection = 0;
            return Peers().CreateSnaSession();
        }
        return nullptr;
    case 1:
        Wnd.nConnection = 1;
        return new CTn3270;
    case 2:
        Wnd.nConnection = 2;
        return Peers().CreateTracePlayback ? Peers().CreateTracePlayback() : nullptr;
    default:
        // An unknown number gives null, on which SetConnection does not assign Session.
        return nullptr;
    }
}

bool SetConnection(const AutoValue& v)
{
    if (Session) {
        // The type can be changed only while disconnected. In any other state the request is
        // ignored, including one still being connected, but the set reports success.
        if (Session->m_nConnectionState != CS_NOT_CONNECTED)
            return true;
        if (Wnd.bTrace)
            WriteAuditLog("Calling Session->UnInitialize() from CAutoSession::SetConnection");
        // The idle session is destroyed before the new one is created, so the two never exist side
        // by side.
        DestroySession();
    }
    CSession* session = NewSession(AutoInt(v));
    if (session) {
        // The new pointer is stored under the host update mutex, so code holding that mutex does
        // not see Session change midway. The lock ends with this block, and Initialize then runs
        // without it.
        MutexLock lock(Wnd.hHostUpdateMutex);
        Session = session;
    }
    if (Session)
        Session->Initialize();
    return true;
}

bool SetTraceFile(const AutoValue& v)
{
    // Returns false, so this refusal reaches the caller, unlike the setters here that ignore an
    // unusable value and return true.
    if (IsPolicyDisabled(kPolicyTrace))
        return false;
    // Only 1 starts the trace; any other value stops it. The window's commands are refreshed
    // afterwards in either case.
    if (AutoInt(v) == 1)
        StartTrace();
    else
        StopTrace();
    if (AutoWindow().RefreshCommands)
        AutoWindow().RefreshCommands();
    return true;
}

// 1 loads the named set in place of the current one; a set that cannot be loaded changes
// nothing. Anything else turns hot spots off.
bool SetHotSpots(const AutoValue& v)
{
    if (AutoInt(v) == 1) {
        // Loading goes into a local list, so the set in use is replaced only after the load has
        // succeeded. On failure the early return also skips the repaint.
        CHotSpotList loaded;
        if (!loaded.Load(Wnd.strHotSpotScheme))
            return true;
        // Only the set name and the definitions are taken over; the other state of the shared list
        // stays in place.
        HotSpots().strSet = loaded.strSet;
        HotSpots().defs = std::move(loaded.defs);
        Wnd.bUseHotSpots = 1;
        // The new definitions have not yet been matched against the text on the screen, so a
        // rescan is requested before the repaint below.
        Wnd.bRescanHotSpots = 1;
        ComputeButtonShades(Wnd.ColorScheme, Wnd.bHotSpotOwnColors, Wnd.bHotSpotBlackText);
    } else {
        Wnd.bUseHotSpots = 0;
    }
    // Runs for both outcomes, so marks from the previous set are cleared whether the hot spots
    // were replaced or turned off.
    CallPeer(Peers().ClearHotSpotsAndCrosshairs);
    Wnd.bScreenBitmapValid = 0;
    KeyboardView().InvalidateScreen(true);
    return true;
}

std::int32_t FieldSizeKb()
{
    const std::int32_t bytes = Wnd.FileTransfer.StructuredFieldSize;
    // The maximum, 32512 bytes, is just under 32 KB and would divide to 31, so it is reported as
    // 32. That way a value of 32 reads back as it was set.
    return bytes == kMaxFieldSize ? 32 : bytes / 1024;
}

bool SetFieldSizeKb(const AutoValue& v)
{
    // The product is taken in 64 bits so that a large argument cannot overflow before the clamp.
    // For example, 32 gives 32768 and is stored as 32512, while 1 gives 1024 and is raised to
    // 2048.
    const std::int64_t bytes = std::int64_t(AutoInt(v)) * 1024;
    Wnd.FileTransfer.StructuredFieldSize = std::int32_t(std::clamp<std::int64_t>(bytes, kMinFieldSize, kMaxFieldSize));
    return true;
}

bool DoTransfer(const AutoArgs& a)
{
    const std::string text = LowerText(AutoText(a[0]).substr(0, kDirectionLength));
    // The words are looked for anywhere in the text, regardless of case. If both occur, "send"
    // wins; if neither does, the command fails before the session or any policy is looked at.
    const bool send = text.find("send") != std::string::npos;
    if (!send && text.find("receive") == std::string::npos)
        return false;
    if (!Session || IsPolicyDisabled(kPolicyTransfer) || IsPolicyDisabled(send ? kPolicySend : kPolicyReceive))
        return false;
    // Only the direction is filled in here; the other request fields keep their defaults.
    FileTransferRequest request;
    request.send = send;
    return StartFileTransfer(request);
}

bool PlayMacro(const AutoArgs& a)
{
    std::string name = AutoText(a[0]);
    // The extension is dropped whatever its case, so "Logon.MAC" and "Logon" name the same macro.
    // The length test keeps a bare ".mac" from becoming an empty name.
    if (name.size() > 4 && LowerText(name.substr(name.size() - 4)) == ".mac")
        name.resize(name.size() - 4);
    GetMacroDirectory();
    const std::string path = MacroFilePath(name);
    // With an error code, is_regular_file reports a failure as false instead of throwing, so an
    // unreadable path simply makes the command fail.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    return StartMacroByName(name);
}

bool SaveSession(const AutoArgs&)
{
    // A session that has no file name yet is refused, since there is no prompt for one here. The
    // modified flag is cleared only after the write succeeds, so a failed save still shows as
    // unsaved.
    if (Wnd.szSessionFile[0] == '\0' || !WriteSessionFile(Wnd.szSessionFile, false))
        return false;
    Wnd.bModified = 0;
    UpdateWindowTitle();
    return true;
}

AutoMember PortNumber()
{
    return {"PortNumber", K::Property, T::Port, {}, [] { return AutoValue(std::int32_t(Wnd.nPortNumber)); },
            [](const AutoValue& v) {
                // The range is checked before the cast to 16 bits, which would otherwise turn
                // 65536 into port 0. A value out of range leaves the old port.
                if (AutoInt(v) >= 0 && AutoInt(v) <= 0xFFFF)
                    Wnd.nPortNumber = std::uint16_t(AutoInt(v));
                return true;
            },
            {}, {}};
}

AutoMember ModelName()
{
    // Being static, the list can be used in the setter without a capture and lasts as long as the
    // program needs it.
    static const std::vector<std::string> models = {
        "IBM 3270 Model 2 (24 x 80)", "IBM 3270 Model 2E (24 x 80)", "IBM 3270 Model 3 (32 x 80)",
        "IBM 3270 Model 3E (32 x 80)", "IBM 3270 Model 4 (43 x 80)", "IBM 3270 Model 4E (43 x 80)",
        "IBM 3270 Model 5 (27 x 132)", "IBM 3270 Model 5E (27 x 132)"};
    return {"ModelName", K::Property, T::String, {}, [] { return AutoValue(std::string(Wnd.szModelName)); },
            [](const AutoValue& v) {
                // The name must match one of the models exactly, case included; other text is
                // ignored.
                if (std::find(models.begin(), models.end(), AutoText(v)) != models.end())
                    SetText(Wnd.szModelName, AutoText(v));
                return true;
            },
            {}, {}};
}

AutoMember SessionCommand(const char* name, std::function<bool()> run)
{
    // Session is tested each time the command is called, not when the table is built. Without a
    // session the command returns false and run is not called.
    return Command(name, [run = std::move(run)](const AutoArgs&) { return Session && run(); });
}

AutoMemberTable BuildTable()
{
    // The helpers bind to the fields this refers to inside Wnd, not to the local name, so the
    // entries do not depend on it after the table is returned.
    FileTransferBlock& ft = Wnd.FileTransfer;
    return {
        {"Screen", K::Property, T::Object, {}, [] { return AutoValue(std::string(kScreenPath)); }, {}, {}, {}},
        {"Connected", K::Property, T::Bool, {},
         [] { return AutoBool(Session && Session->m_nConnectionState == CS_CONNECTED); }, {}, {}, {}},
        {"Connection", K::Property, T::Short, {}, [] { return AutoValue(Wnd.nConnection); }, SetConnection, {}, {}},
        {"HostCodePage", K::Property, T::Short, {},
         [] { return AutoValue(std::int32_t(GetHostCCSID(std::uint32_t(Wnd.nHostCodePageID)))); },
         [](const AutoValue& v) {
             // Scripts see the CCSID, while Wnd keeps the code page id, so the value is converted
             // in both directions. The argument is first narrowed to 16 bits.
             Wnd.nHostCodePageID = std::int32_t(CodePageFromCCSID(std::uint16_t(AutoInt(v))));
             return true;
         },
         {}, {}},
        Flag("AnyResource", Wnd.bAnyResource),
        Text("LUName", Wnd.szLUName, 8),
        Text("ServerName", Wnd.szHostName, 127),
        ModelName(),
        Text("DeviceName", Wnd.szDeviceName, 8),
        PortNumber(),
        Text("TraceFileName", Wnd.szTraceFileName, 260),
        {"PhoneNumber", K::Property, T::String, {}, [] { return AutoValue(std::string(Wnd.szPhoneNumber)); },
         [](const AutoValue& v) {
             // The number is stored in lower case, so it may read back differently from how it was
             // set. More than 100 characters are ignored.
             if (AutoText(v).size() <= 100)
                 SetText(Wnd.szPhoneNumber, LowerText(AutoText(v)));
             return true;
         },
         {}, {}},
        {"NoActivityTimeout", K::Property, T::Short, {}, [] { return AutoValue(Wnd.nNoActivityTimeout); },
         [](const AutoValue& v) {
             // The same time is kept in two units and both must change together: 5 minutes is also
             // stored as 300000 milliseconds.
             Wnd.nNoActivityTimeout = AutoInt(v);
             Wnd.nNoActivityTimeoutMs = AutoInt(v) * 60000;
             return true;
         },
         {}, {}},
        Flag("TN3270E", Wnd.bTN3270E),
        Flag("AutoConnect", Wnd.bAutoConnect, true),
        {"TraceFile", K::Property, T::Bool, {}, [] { return AutoBool(Wnd.bTrace); }, SetTraceFile, {}, {}},
        Fixed("KeyboardMap", T::String, std::string()),
        Choice("HostOS", ft.TransactionMonitor, {"VM/CMS", "TSO", "CICS"}, {"vm/cms", "tso", "cics"}, "unknown"),
        Fixed("HostFileName", T::String, std::string()),
        Fixed("ClientFileName", T::String, std::string()),
        Text("TransferProgram", ft.ProgramName, 17),
        Number("TransferTimeout", T::Long, ft.Timeout),
        {"TransferFieldSize", K::Property, T::Long, {}, [] { return AutoValue(FieldSizeKb()); }, SetFieldSizeKb, {},
         {}},
        Number("TransferBlockSize", T::Long, ft.BlockSize),
        Choice("TransferRecordLength", ft.RecordFormat, {"Default", "Fixed", "Variable", "Undefined"},
               {"default", "fixed", "variable", "undefined"}, ""),
        Number("TransferFixedRecordLength", T::Long, ft.RecordLength),
        Choice("TransferSpace", ft.SpaceUnits, {"Tracks", "Cylinders", "Blocks"}, {"tracks", "cylinders", "blocks"},
               ""),
        Number("TransferIncrement", T::Long, ft.SpaceIncrement),
        Number("TransferSpaceAllocation", T::Long, ft.SpaceAllocation),
        Flag("TransferIssueClear", ft.IssueClear),
        Flag("TransferAsciiEbcdic", ft.Ascii),
        Flag("TransferCRLF", ft.Crlf),
        Flag("ExitOnDisconnect", Wnd.bExitOnDisconnect, true),
        Flag("AcceptExtended", Wnd.bAcceptEAB, true),
        PrinterSetting(Flag("EnableBeep", Wnd.bBeepEnable, true)),
        Flag("AutoSaveOnExit", Wnd.bSaveOnExit, true),
        {"HotSpots", K::Property, T::Bool, {}, [] { return AutoBool(Wnd.bUseHotSpots); }, SetHotSpots, {}, {}},
        {"HotSpotsFileName", K::Property, T::String, {}, [] { return AutoValue(Wnd.strHotSpotScheme); },
         [](const AutoValue& v) {
             // The name is stored first because SetHotSpots loads by it. Passing the current state
             // back in loads the new set if hot spots are on and leaves them off otherwise. If the
             // load fails, the new name stays but the old definitions remain in use.
             Wnd.strHotSpotScheme = AutoText(v);
             return SetHotSpots(AutoBool(Wnd.bUseHotSpots));
         },
         {}, {}},
        PrinterSetting(Text("PrnSessPrinterName", Wnd.szPrinterName, 260)),
        PrinterSetting({"PrnSessOrientation", K::Property, T::String, {},
         [] {
             return AutoValue(std::string(Wnd.nPrinterOrientation == 1   ? "Portrait"
                                          : Wnd.nPrinterOrientation == 2 ? "Landscape"
                                                                         : "Unknown"));
         },
         [](const AutoValue& v) {
             const int i = WordIndex(AutoText(v), {"portrait", "landscape"});
             // The word list counts from 0 and the stored orientation from 1, so "landscape" at
             // index 1 is stored as 2. Other words are ignored.
             if (i >= 0)
                 Wnd.nPrinterOrientation = i + 1;
             return true;
         },
         {}, {}}),
        PrinterSetting(Number("PrnSessCopies", T::Long, Wnd.nPrinterCopies)),
        PrinterSetting({"PrnSessPrintToFile", K::Property, T::Bool, {}, [] { return AutoBool(LowerText(Wnd.szPrintTo) == "file"); },
         [](const AutoValue& v) {
             // The setting is kept as a word, not a flag; the getter compares it without regard to
             // case, and anything but "file" reads as false.
             SetText(Wnd.szPrintTo, AutoInt(v) ? "File" : "Printer");
             return true;
         },
         {}, {}}),
        PrinterSetting(Text("PrnSessPrintToFileName", Wnd.szPrinterFileName, 260)),
        PrinterSetting(Flag("PrnSessAppendToExistingFile", Wnd.bPrinterAppend)),
        PrinterSetting(Flag("PrnSessIgnoreInitialFF", Wnd.bRemoveLeadingFF)),
        PrinterSetting(Flag("PrnSessSendFFAtEndOfJob", Wnd.bSendFFAtEndOfJob)),
        PrinterSetting(Flag("PrnSessSendCRLFAtEndOfJob", Wnd.bSendCRLFAtEndOfJob)),
        PrinterSetting(Flag("PrnSessConvertFFtoCRLF", Wnd.bConvertFFtoCRLF)),
        PrinterSetting(Flag("PrnSessTranslateNonTransparent", Wnd.bTranslateNonTransparent)),
        PrinterSetting(Flag("PrnSessTranslateTransparent", Wnd.bTranslateTransparent)),
        PrinterSetting(Flag("PrnSessEndJobOnEndOfBracket", Wnd.bEndPrintJobOnEB)),
        Fixed("PrnSessEndJobOnEndOfMedia", T::Bool, std::int32_t(1)),
        Fixed("PrnSessEndJobOnFormFeed", T::Bool, std::int32_t(1)),
        Text("PrinterName", Wnd.szPrintScreenPrinterName, 260),
        Number("Copies", T::Long, Wnd.nPrintScreenCopies),
        Number("PrintToFile", T::Bool, Wnd.bPrintScreenToFile),
        {"PrintToFileName", K::Property, T::String, {},
         [] { return AutoValue(std::string(Wnd.szPrintScreenFileName)); },
         [](const AutoValue& v) {
             // An empty name is ignored here, unlike the Text fields, so the print-screen file
             // name cannot be cleared through this property.
             if (!AutoText(v).empty() && AutoText(v).size() <= 260)
                 SetText(Wnd.szPrintScreenFileName, AutoText(v));
             return true;
         },
         {}, {}},
        Command("Open", [](const AutoArgs& a) { return CSession::StartSession(AutoText(a[0]), true) == 1; },
                {T::String}),
        SessionCommand("Connect", [] { return ConnectSession(); }),
        SessionCommand("Disconnect", [] { return DisconnectSession(true); }),
        Command("DoTransfer", DoTransfer, {T::String}),
        Command("SaveSession", SaveSession),
        Command("SaveSessionAs",
                [](const AutoArgs& a) {
                    return WriteSessionFile(SavePathIgnoringExtensionCase(AutoText(a[0])), false);
                },
                {T::String}),
        Command("PlayMacro", PlayMacro, {T::String}),
        FrameCommand("PrintScreen", ID_PRINT_SCREEN),
        FrameCommand("PrnSessPA1", ID_PRINTER_PA1),
        FrameCommand("PrnSessPA2", ID_PRINTER_PA2),
        FrameCommand("PrnSessCancel", ID_CANCEL_PRINT_JOB),
        FrameCommand("PrnSessFormFeed", ID_FORM_FEED),
    };
}

} // namespace

const AutoMemberTable& SessionMembers()
{
    // Built on the first call and then reused, so pointers into the table stay valid. The entries
    // refer to the live fields of Wnd, so a value changed elsewhere is seen at the next read.
    static const AutoMemberTable table = BuildTable();
    return table;
}
