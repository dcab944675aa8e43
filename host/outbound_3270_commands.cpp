// The outbound 3270 record: command dispatch, structured fields and the erase commands.
#include "core/print_job_state.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/outbound_3270.h"
#include "host/presentation_space.h"
#include "terminal/oia.h"
#include "terminal/messages.h"
#include "platform/mutex.h"
#include "platform/ui_sink.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace {

// Repeats the value of kLockSystem in host/inbound_3270.h, which is not included here; the two
// must stay equal.
constexpr std::int32_t kLockSystem = 6;
constexpr std::int32_t kPrintJobCancelled = 4;

// Structured field identifiers, found at byte 2, after the two length bytes. SF_EXTENDED marks an
// identifier that goes on in byte 3.
constexpr std::uint8_t SF_READ_PARTITION = 0x01;
constexpr std::uint8_t SF_ERASE_RESET = 0x03;
constexpr std::uint8_t SF_SET_REPLY_MODE = 0x09;
constexpr std::uint8_t SF_OUTBOUND_3270DS = 0x40;
constexpr std::uint8_t SF_FILE_TRANSFER = 0xD0;
constexpr std::uint8_t SF_EXTENDED = 0x0F;

// Read Partition types, found at byte 4 of the field. The request kinds below them are at byte 5
// and apply only to kQueryList.
constexpr std::uint8_t kQuery = 0x02;
constexpr std::uint8_t kQueryList = 0x03;
constexpr std::uint8_t kQueryListExplicit = 0x00;
constexpr std::uint8_t kQueryListEquivalent = 0x40;
constexpr std::uint8_t kQueryListAll = 0x80;
constexpr std::uint8_t kCmdNop = 0xF7;

// Playback counts too when the trace was recorded from a connection of kind 1, as its records hold
// the same command codes.
bool IsTn3270Stream()
{
    return Wnd.nConnection == 1 || (Wnd.nConnection == 2 && Wnd.nPlaybackConnection == 1);
}

// The short command codes of TN3270; 0E is not one of them.
std::uint8_t TranslateTnCommand(std::uint8_t command)
{
    switch (command) {
    case 0x01: return CMD_WRITE;
    case 0x02: return CMD_READ_BUFFER;
    case 0x05: return CMD_ERASE_WRITE;
    case 0x06: return CMD_READ_MODIFIED;
    case 0x0D: return CMD_ERASE_WRITE_ALTERNATE;
    case 0x0F: return CMD_ERASE_ALL_UNPROTECTED;
    case 0x11: return CMD_WRITE_STRUCTURED_FIELD;
    // Other codes pass unchanged, so a TN3270 host may also send the full codes: both 05 and F5
    // give an Erase/Write.
    default: return command;
    }
}

const char* CommandName(std::uint8_t command)
{
    switch (command) {
    case CMD_WRITE: return "CMD_WRITE";
    case CMD_ERASE_WRITE: return "CMD_ERASE_WRITE";
    case CMD_ERASE_WRITE_ALTERNATE: return "CMD_ERASE_WRITE_ALTERNATE";
    case CMD_ERASE_ALL_UNPROTECTED: return "CMD_ERASE_ALL_UNPROTECTED";
    case CMD_READ_BUFFER: return "CMD_READ_BUFFER";
    case CMD_READ_MODIFIED: return "CMD_READ_MODIFIED";
    case CMD_READ_MODIFIED_ALL: return "CMD_READ_MODIFIED_ALL";
    default: return nullptr;
    }
}

// Serves the log only. The field must have at least three bytes, which WriteStructuredFields
// ensures; nullptr means that nothing is logged.
const char* StructuredFieldName(const std::uint8_t* field, std::size_t length)
{
    switch (field[2]) {
    case 0x00: return "Reset Partition";
    case 0x01: return "Read Partition Query";
    case 0x03: return "Erase/Reset";
    case 0x05: return "Define Presentation Space Types";
    case 0x06: return "Load Programmed Symbols";
    case 0x09: return "Set Reply Mode";
    case 0x0B: return "Set Window Origin";
    case 0x0C: return "Create Partition";
    case 0x0D: return "Destroy Partition";
    case 0x0E: return "Activate Partition";
    case 0x40: return "Outbound 3270 DS";
    case 0x41: return "SCS Data (Printer)";
    case 0x4A: return "Select Format Group";
    case 0x4B: return "Present Absolute Format";
    case 0xD0: return "File transfer data";
    case SF_EXTENDED: break;
    default: return nullptr;
    }
    // A field without a second identifier byte yields -1, which matches no case.
    switch (length > 3 ? field[3] : -1) {
    case 0x01: return "Set MSR Control";
    case 0x04: return "Select Color Table";
    case 0x05: return "Load Color Table";
    case 0x07: return "Load Line Type";
    case 0x08: return "Set Partition Character";
    case 0x0A: return "Modify Partition";
    case 0x10: return "Object Picture";
    case 0x11: return "Object Control";
    case 0x24: return "Load Format Storage";
    case 0x71: return "Outbound text header";
    case 0x84: return "Set Printer Character";
    case 0x85: return "Begin End File";
    case 0xC1: return "Outbound type 1 text";
    default: return nullptr;
    }
}

// Field orders anywhere in the record make the record's default attribute protected.
bool ContainsFieldOrders(const std::uint8_t* record, std::size_t length)
{
    // memchr needs a valid pointer even for zero bytes, so an empty record is settled before the
    // calls.
    return length > 0 && (std::memchr(record, ORDER_SF, length) || std::memchr(record, ORDER_SFE, length));
}

} // namespace

// Stores the code when there is a session and logs in any case; a null format sets the code
// without a log line. A later call for the same record overwrites an earlier code.
void SetSenseCode(std::uint32_t code, const char* format, ...)
{
    if (IHostSession* session = HostSession())
        session->m_nSenseCode = code;
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    HostLogV(format, args);
    va_end(args);
}

void CPresentationSpace::Outbound_3270(const std::uint8_t* record, std::size_t length, bool bBeginOfJob, bool bEndOfJob)
{
    if (PrintJobState() == kPrintJobCancelled) {
        HostLog("Outbound 3270 data ignored due to cancelled print job");
        // The data is dropped, but the record is still reported as finished, with the job end
        // passed on only if this session ends its jobs on that flag.
        DataStreamHooks().FinishPrintRecord(0, bEndOfJob && EndsPrintJobOnEB());
        return;
    }
    IHostSession* session = HostSession();
    if (!session)
        return;
    bool changed = false;
    {
        // Held for the whole record, so a paint that takes the same lock does not see a
        // half-written screen.
        MutexLock screen(Wnd.hPaintMutex);
        m_RecordAttr = DefaultAttr();
        if (ContainsFieldOrders(record, length))
            m_RecordAttr.nAttr |= ATTR_PROTECTED;
        Wnd.bInsertMode = 0;
        // Cleared before dispatch, so a code found afterwards was set by this record.
        session->m_nSenseCode = 0;
        session->m_nSenseInfo = 0;
        if (length > 0)
            DispatchCommand(record, length, bBeginOfJob, bEndOfJob);
        // Decided under the screen lock: a paint that already shows this record rescans,
        // and the posts below are not lost to that paint's validating the screen image.
        changed = !Wnd.bScreenBitmapValid;
        if (changed)
            Wnd.bRescanHotSpots = 1;
    }
    PostFontRefit();
    if (changed) {
        UiSink().Post(UiTarget::View, WMU_RESCAN_HOTSPOTS);
        UiSink().Post(UiTarget::View, WMU_REPAINT, 0, 1);
        DataStreamHooks().HostUpdated();
    }
}

// Runs after the screen lock is released. Clearing the flag makes one request post one message.
void CPresentationSpace::PostFontRefit()
{
    if (!m_bRefitFont)
        return;
    UiSink().Post(UiTarget::View, WMU_APPLY_FONT, 0, 1);
    m_bRefitFont = 0;
}

// Needs a session and at least one byte; Outbound_3270 checks both. Read commands return early
// because StartRead has just set their own state and the keyboard must stay locked. The others end
// a wait for the query reply.
void CPresentationSpace::DispatchCommand(const std::uint8_t* record, std::size_t length, bool bBeginOfJob, bool bEndOfJob)
{
    if (HostSession()->m_nSessionState != kSessionLuLu) {
        // SSCP-LU text has no command: its first byte is text even when it has a command's code
        HostLog("ucCommand = default (Write)");
        Write(record, length, bBeginOfJob, bEndOfJob);
        EndQueryReplyWait();
        return;
    }
    const std::uint8_t command = IsTn3270Stream() ? TranslateTnCommand(record[0]) : record[0];
    if (const char* name = CommandName(command))
        HostLog("ucCommand = %s", name);
    switch (command) {
    case CMD_WRITE:
        Write(record, length, bBeginOfJob, bEndOfJob);
        break;
    case CMD_ERASE_WRITE:
    case CMD_ERASE_WRITE_ALTERNATE:
        // The size is chosen and the screen cleared before Write puts the new data on it. Write
        // gets the whole record, with the command byte still in front.
        EraseReset(command == CMD_ERASE_WRITE_ALTERNATE ? 1 : 0);
        Write(record, length, bBeginOfJob, bEndOfJob);
        break;
    case CMD_ERASE_ALL_UNPROTECTED:
        EraseAllUnprotected();
        break;
    case CMD_READ_BUFFER:
        StartRead(RS_READ_BUFFER);
        return;
    case CMD_READ_MODIFIED:
        StartRead(RS_READ_MODIFIED);
        return;
    case CMD_READ_MODIFIED_ALL:
        StartRead(RS_READ_MODIFIED_ALL);
        return;
    case CMD_WRITE_STRUCTURED_FIELD:
        // A query or file transfer field in here may start a read. EndQueryReplyWait below leaves
        // that alone, since it acts only on RS_RPQ_OUTSTANDING.
        WriteStructuredFields(record, length, bBeginOfJob, bEndOfJob);
        break;
    default:
        if (Wnd.nConnection != 2) { // trace playback writes what it cannot interpret
            SetSenseCode(0x1003, "**ERROR**  Unknown 3270 data command, setting sense code to: 0x1003");
        } else {
            HostLog("ucCommand = default (Write)");
            Write(record, length, bBeginOfJob, bEndOfJob);
        }
        break;
    }
    EndQueryReplyWait();
}

// Only notes the read and locks the keyboard. The answer is built later, when AnswerPendingRead
// looks at the state.
void CPresentationSpace::StartRead(std::uint32_t readState)
{
    Wnd.nKeyboardLock = kLockSystem;
    UpdateOIA(OIA_INPUT_INHIBIT);
    HostSession()->m_nReadState = readState;
}

// A record other than a read ends the wait for the query reply's answer.
void CPresentationSpace::EndQueryReplyWait()
{
    IHostSession& session = *HostSession();
    if (session.m_nReadState != RS_RPQ_OUTSTANDING)
        return;
    session.m_nReadState = RS_NONE;
    RestoreKeyboard("RS_RPQ_OUTSTANDING");
}

void CPresentationSpace::RestoreKeyboard(const char* reason)
{
    ++Wnd.nKeyboardResetsOccurred;
    Wnd.nKeyboardLock = 0;
    if (Wnd.bMacroRecording || Wnd.bMacroPlaying)
        HostLog("Wnd.nKeyboardResetsOccurred = %d (%s)", Wnd.nKeyboardResetsOccurred, reason);
    // With the screen image already invalid the OIA is not updated here; Outbound_3270 posts a
    // repaint in that case.
    if (Wnd.bScreenBitmapValid)
        UpdateOIA(OIA_INPUT_INHIBIT);
    UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
}

// The screen changed: the view repaints it and WinHLLAPI hears of it.
void CPresentationSpace::NoteScreenUpdate()
{
    // Outbound_3270 tests this flag after dispatch to decide whether to post the repaint and hot
    // spot messages.
    Wnd.bScreenBitmapValid = 0;
    Wnd.bHllapiPsUpdated = 1;
    if (Wnd.bHllapiNotify && Wnd.bHllapiAsyncNotify)
        DataStreamHooks().HllapiHostEvent();
}

void CPresentationSpace::EraseReset(int alternate)
{
    if (alternate != 0 && alternate != 1) {
        SetSenseCode(0x1003, "**ERROR**  Unknown size encountered in Erase/Reset structured field, setting sense code to: 0x1003");
        return;
    }
    // Set before the size is reset, because GetScreenSize chooses between the basic and alternate
    // dimensions by this flag.
    HostSession()->m_bAlternateSize = static_cast<std::uint8_t>(alternate);
    ResetDisplaySize();
    Clear(true);
    NoteScreenUpdate();
}

// Nulls the text of the unprotected fields, resets their modified tags and puts the cursor on the
// first cell it nulled, or at 0 if there was none. Without fields the whole screen is cleared.
void CPresentationSpace::EraseAllUnprotected()
{
    if (!m_bFormatted) {
        Clear(true);
    } else {
        Wnd.nLastAid = 0x60;
        std::uint32_t start;
        bool nulled = false;
        if (FirstUnprotectedField(start)) {
            std::uint32_t field = start;
            // Stops on coming back to the first field; the bound ends the walk if that position
            // does not recur.
            for (std::uint32_t n = 0; n < m_nSize; ++n) {
                ResetMDT(field);
                std::uint32_t a = field;
                // The position is a text cell, not the attribute. A formatted screen has an
                // attribute cell somewhere, so the loop ends even when Next wraps past the end of
                // the screen.
                for (; !IsFieldAttribute(a); a = Next(a)) {
                    if (!nulled)
                        m_nCursor = a;
                    nulled = true;
                    m_pChars[a] = 0;
                }
                field = NextUnprotectedField(a, false);
                if (field == start)
                    break;
            }
        }
        if (!nulled)
            m_nCursor = 0;
    }
    // As on a real terminal, the erase also unlocks the keyboard.
    RestoreKeyboard("CMD_ERASE_ALL_UNPROTECTED");
    // Comes after RestoreKeyboard, which updates the OIA only while bScreenBitmapValid is still
    // set; this call clears it.
    NoteScreenUpdate();
}

void CPresentationSpace::WriteStructuredFields(const std::uint8_t* record, std::size_t length, bool bBeginOfJob,
                                               bool bEndOfJob)
{
    HostLog("ucCommand = CMD_WRITE_STRUCTURED_FIELD, function type follows:");
    // Skips the command byte. In a 12-byte record with a first field of length 5, the fields start
    // at 1 and 6; a length of 0 at 6 then takes the remaining six bytes and ends the loop.
    std::size_t pos = 1;
    while (pos + 2 <= length) {
        const std::size_t declared = static_cast<std::size_t>(record[pos]) << 8 | record[pos + 1];
        const std::size_t left = length - pos;
        // Length 0 runs to the end of the record; no field reaches past it.
        const std::size_t size = declared == 0 ? left : std::min(declared, left);
        // Without a third byte there is no identifier to read at field[2]. A declared length of 1
        // or 2 also ends the record here.
        if (size < 3)
            break;
        StructuredField(record + pos, size, bBeginOfJob, bEndOfJob);
        if (declared == 0)
            break;
        pos += size;
    }
}

void CPresentationSpace::StructuredField(const std::uint8_t* field, std::size_t length, bool bBeginOfJob, bool bEndOfJob)
{
    if (const char* name = StructuredFieldName(field, length))
        HostLog("%s", name);
    switch (field[2]) {
    case SF_READ_PARTITION:
        // The read is started only if the request was accepted; otherwise ReadPartition has set a
        // sense code and no reply is pending.
        if (ReadPartition(field, length))
            StartRead(RS_QUERY);
        break;
    case SF_ERASE_RESET:
        // The top bit of the byte after the identifier selects the alternate size; a field without
        // that byte gets the basic one.
        EraseReset(length > 3 && field[3] >= 0x80 ? 1 : 0);
        break;
    case SF_SET_REPLY_MODE:
        SetReplyMode(field + 3, length);
        break;
    case SF_OUTBOUND_3270DS:
        Outbound3270DS(field, length, bBeginOfJob, bEndOfJob);
        break;
    case SF_FILE_TRANSFER:
        StartRead(RS_FILE_TRANSFER);
        // The hook gets the field from its identifier on, without the two length bytes.
        DataStreamHooks().ProcessFileTransferSF(field + 2, length - 2);
        break;
    default:
        break;
    }
}

// Carries a command inside a structured field: bytes 0 and 1 are the length, 2 the identifier, 4
// the command. Write gets the data from the command byte on, the same layout as a plain record. A
// missing command becomes -1 and, like a read command, ends in sense code 0x1003.
void CPresentationSpace::Outbound3270DS(const std::uint8_t* field, std::size_t length, bool bBeginOfJob, bool bEndOfJob)
{
    const int command = length > 4 ? field[4] : -1;
    switch (command) {
    case CMD_ERASE_ALL_UNPROTECTED:
        EraseAllUnprotected();
        break;
    case CMD_ERASE_WRITE_ALTERNATE:
    case CMD_ERASE_WRITE:
        EraseReset(command == CMD_ERASE_WRITE_ALTERNATE ? 1 : 0);
        Write(field + 4, length - 4, bBeginOfJob, bEndOfJob);
        break;
    case CMD_WRITE:
        Write(field + 4, length - 4, bBeginOfJob, bEndOfJob);
        break;
    case kCmdNop:
        break;
    default:
        SetSenseCode(0x1003, nullptr);
        break;
    }
}

// Returns true when a query reply is owed, with the wanted list already set. The partition must be
// FF, and a session using brackets must be in one. Missing bytes are read as -1, so a short field
// ends in an error branch and not in a read past its end.
bool CPresentationSpace::ReadPartition(const std::uint8_t* field, std::size_t length)
{
    IHostSession& session = *HostSession();
    if (length < 4 || field[3] != 0xFF) {
        SetSenseCode(0x1003, "**ERROR**  illegal partition, setting sense code to: 0x1003");
        return false;
    }
    if (session.m_bBracketProtocol && !session.m_bInBracket) {
        SetSenseCode(0x0829, "**ERROR**  Session must be in bracket, setting sense code to: 0x0829");
        return false;
    }
    const int type = length > 4 ? field[4] : -1;
    if (type == kQuery) {
        SetQueryList(nullptr, 0);
        return true;
    }
    if (type != kQueryList) {
        SetSenseCode(0x1003, "**ERROR**  Unknown partition type, setting sense code to: 0x1003");
        return false;
    }
    const int request = length > 5 ? field[5] : -1;
    if (request == kQueryListExplicit) {
        // The requested codes start at byte 6: a field of length 8 names two. The length is at
        // least 6 here, so the subtraction cannot wrap.
        SetQueryList(field + 6, length - 6);
        return true;
    }
    // Both kinds are answered like a plain query, with no list of codes.
    if (request == kQueryListEquivalent || request == kQueryListAll) {
        SetQueryList(nullptr, 0);
        return true;
    }
    SetSenseCode(0x1003, "**ERROR**  Unknown request type, setting sense code to: 0x1003");
    return false;
}

// The pointer starts at byte 3 of the field, but length still counts from byte 0. That is why
// partition[0] needs a length of 4 and partition[1] a length of 5.
void CPresentationSpace::SetReplyMode(const std::uint8_t* partition, std::size_t length)
{
    if (length < 4 || partition[0] != 0x00) {
        SetSenseCode(0x1005, "**ERROR**  Illegal Set Reply Mode structured field, setting sense code to: 0x1005");
        return;
    }
    if (length < 5 || partition[1] > 2) {
        SetSenseCode(0x1003, "**ERROR**  Unknown Set Reply Mode structured field, setting sense code to: 0x1003");
        return;
    }
    m_nReplyMode = partition[1];
    if (m_nReplyMode == 2) {
        // The bytes after the mode are the attribute types: length 7 gives two. More than
        // m_ReplyTypes can hold are cut off. Modes 0 and 1 leave the old list in place, as
        // AddSetAttributeOrders reads it only in mode 2.
        m_nReplyTypeCount = static_cast<std::uint32_t>(std::min<std::size_t>(length - 5, sizeof m_ReplyTypes));
        std::copy(partition + 2, partition + 2 + m_nReplyTypeCount, m_ReplyTypes);
    }
}
