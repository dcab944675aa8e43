/*
 * Turns the host's telnet byte stream into screen records, NVT text and negotiation answers, and
 * frames outgoing data for the mode that was agreed. Receive drives a state machine that survives
 * block boundaries: telnet commands go to the option and subnegotiation handlers, other bytes
 * collect in m_Record until an end-of-record mark or, for NVT text, the end of the block. Answers
 * queue in m_Replies and leave only through Flush, while results reach the owner through
 * m_pEvents. Once Stop has run, Receive takes no more input. The framing functions work from a
 * Tn3270FrameState copy, not from the live object.
 */
#include "host/tn3270_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <strings.h>

using namespace telnet;

namespace {

// One terminal model: the name used in the settings, the device type without its "-E" suffix, and
// the alternate screen size in characters.
struct ModelEntry {
    const char* name;
    const char* deviceType;
    std::uint32_t rows, cols;
};

// The printer's model name is also its device type. GetDeviceType compares against it to leave off
// the "-E" suffix.
constexpr const char* kPrinterModel = "IBM-3287-1";

const ModelEntry kModels[] = {
    {"IBM 3270 Model 2 (24 x 80)", "IBM-3278-2", 24, 80},
    {"IBM 3270 Model 3 (32 x 80)", "IBM-3278-3", 32, 80},
    {"IBM 3270 Model 4 (43 x 80)", "IBM-3278-4", 43, 80},
    {"IBM 3270 Model 5 (27 x 132)", "IBM-3278-5", 27, 132},
    {kPrinterModel, "IBM-3287-1", 24, 80},
};

// Indexed by function code, so the order must follow the codes. The trailing space separates the
// names when FunctionNames joins them for a log line.
const char* const kFunctionNames[kFunctionCount] = {"BIND ", "DATA_STREAM_CTL ", "RESPONSES ", "SCS_CTL_CODES ",
                                                    "SYSREQ "};

// Indexed by the data type byte of the TN3270E header. HeaderComplete checks the type against
// TN_HEADER_PRINT_EOJ, the last entry, before it looks here.
const char* const kDataTypeNames[] = {
    "TN_HEADER_3270_DATA", "TN_HEADER_SCS_DATA",      "TN_HEADER_RESPONSE",
    "TN_HEADER_BIND_IMAGE", "TN_HEADER_UNBIND",       "TN_HEADER_NVT_DATA",
    "TN_HEADER_REQUEST",    "TN_HEADER_SSCP_LU_DATA", "TN_HEADER_PRINT_EOJ",
};

// Indexed by the reason byte of a DEVICE-TYPE REJECT. DeviceTypeReject checks the range first.
const char* const kRejectNames[] = {"CONN_PARTNER",    "DEVICE_IN_USE", "INV_ASSOCIATE", "INV_DEVICE_NAME",
                                    "DEVICE_TYPE",     "NAME_ERROR",    "UNKNOWN_ERROR", "UNSUPPORTED_REQ"};

// OptionName returns nullptr for options it doesn't list, and a null pointer must not reach
// std::string, so the caller supplies the text to use instead.
std::string Named(std::uint8_t option, const char* unnamed)
{
    const char* name = OptionName(option);
    return name ? name : unnamed;
}

// Packs a list of function codes into one bit per code: the codes 0, 2 and 4 give 1 + 4 + 16 =
// 0x15. Codes from kFunctionCount up are ignored, duplicates do no harm and an empty list gives 0.
// SendFunctions does the reverse.
std::uint8_t MaskOf(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] < kFunctionCount)
            mask |= std::uint8_t(1u << p[i]);
    return mask;
}

std::string FunctionNames(std::uint8_t mask)
{
    std::string s;
    for (unsigned f = 0; f < kFunctionCount; ++f)
        if (mask & (1u << f))
            s += kFunctionNames[f];
    return s;
}

constexpr std::uint8_t kDisplayOnlyRefused = (1u << FN_DATA_STREAM_CTL) | (1u << FN_SCS_CTL_CODES);

} // namespace

const char* telnet::OptionName(std::uint8_t option)
{
    switch (option) {
    case 0: return "BINARY";
    case 1: return "ECHO";
    case 3: return "SGA";
    case 5: return "STATUS";
    case 6: return "TIMING";
    case 24: return "TTYPE";
    case 25: return "EOR";
    case 29: return "REGIME3270";
    case 31: return "NAWS";
    case 32: return "TSPEED";
    case 33: return "LFLOW";
    case 34: return "LINEMODE";
    case 35: return "XDISPLOC";
    case 36: return "ENVIRON";
    case 39: return "NEW_ENVIRON";
    case 40: return "TN3270E";
    default: return nullptr;
    }
}

// Matches the model name exactly. Model 2 gives "IBM-3278-2-E" with bTN3270E and "IBM-3278-2"
// without it; the printer gives "IBM-3287-1" either way.
std::string CTn3270Protocol::GetDeviceType(const std::string& modelName, bool bTN3270E)
{
    for (const auto& m : kModels)
        if (modelName == m.name)
            return std::string(m.deviceType) + (bTN3270E && std::string_view(m.name) != kPrinterModel ? "-E" : "");
    return bTN3270E ? "-E" : "";
}

// Looks up the bare device type: "IBM-3278-2" finds Model 2, while a type that still carries "-E"
// matches nothing and gives an empty string.
std::string CTn3270Protocol::ModelNameOf(const std::string& deviceType)
{
    for (const auto& m : kModels)
        if (deviceType == m.deviceType)
            return m.name;
    return {};
}

// Ignores case in the model name. When nothing matches, rows and cols keep the caller's values,
// which TakeAlternateSizeFromModel uses to supply its 24 x 80 default.
bool CTn3270Protocol::SetAlternateSizeFromModel(const std::string& modelName, std::uint32_t& rows,
                                                std::uint32_t& cols)
{
    for (const auto& m : kModels)
        if (strcasecmp(modelName.c_str(), m.name) == 0) {
            rows = m.rows;
            cols = m.cols;
            return true;
        }
    return false;
}

bool CTn3270Protocol::ParseBindImage(const std::uint8_t* data, std::size_t length, BindImage& bind)
{
    // The fixed fields read below reach up to byte 23, so a shorter image is refused before bind
    // is touched.
    if (length < 24)
        return false;
    bind.luType = data[14];
    bind.image.assign(data, data + length);
    // A zero size byte means no size was given, and 24 x 80 stands in for it, separately for rows
    // and columns.
    bind.basicRows = data[20] ? data[20] : 24;
    bind.basicCols = data[21] ? data[21] : 80;
    bind.alternateRows = data[22] ? data[22] : 24;
    bind.alternateCols = data[23] ? data[23] : 80;
    bind.appName.clear();
    if (length > 27) {
        // The name's length is the smallest of its length byte, 8 and the bytes that are really
        // there. With length 32 and data[27] = 8, only 32 - 28 = 4 bytes are taken. The test above
        // keeps length - 28 from wrapping below zero.
        std::size_t n = std::min<std::size_t>({data[27], 8, length - 28});
        bind.appName.assign(data + 28, data + 28 + n);
    }
    return true;
}

// Telnet reads a single IAC as the start of a command, so an IAC in the data is sent twice: 41 FF
// 42 becomes 41 FF FF 42. The result is appended, and out keeps what it already holds.
void CTn3270Protocol::AppendDoubled(Bytes& out, const std::uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(data[i]);
        if (data[i] == IAC)
            out.push_back(IAC);
    }
}

// Replaces the whole object with a fresh one on the same event sink, then puts back the function
// mask and takes the new settings. The argument must not refer to this object's own m_Settings,
// which the assignment overwrites before it is copied.
void CTn3270Protocol::Reset(const Tn3270Settings& settings)
{
    std::uint8_t functions = m_nFunctions;
    *this = CTn3270Protocol(*m_pEvents);
    m_Settings = settings;
    m_nFunctions = functions;
}

// In TN3270E mode, or when strict is set, the answer is the mode last chosen by a record header.
// Otherwise the session counts as NVT until the host's WILL for both EOR and BINARY has been
// accepted.
bool CTn3270Protocol::IsNVT(bool strict) const
{
    if (m_bTN3270E || strict)
        return m_bNvtMode;
    return !(m_bDoEor && m_bDoBinary);
}

// Tells whether the bytes now in m_Record are text to show at once. In TN3270E mode that takes an
// open record with the NVT data type; between records there is nothing to deliver.
bool CTn3270Protocol::RecordIsNvt() const
{
    if (m_bTN3270E)
        return m_bInRecord && m_nDataType == TN_HEADER_NVT_DATA;
    return IsNVT(false);
}

bool CTn3270Protocol::Receive(const std::uint8_t* data, std::size_t length)
{
    if (m_bStopped)
        return false;
    for (std::size_t i = 0; i < length && !m_bStopped;) {
        // Bytes go one at a time while a command is being read or a TN3270E header is still
        // incomplete, because each of them may change the state. Only plain record data takes the
        // fast path below.
        if (m_nTelnetState != Telnet::Data || (m_bTN3270E && !m_bInRecord)) {
            ProcessByte(data[i++]);
            continue;
        }
        // record data: the run up to the next IAC in one step
        const auto* iac = static_cast<const std::uint8_t*>(std::memchr(data + i, IAC, length - i));
        // For 41 42 FF EF the run is the first two bytes. The FF is then consumed here by moving
        // to the Iac state, and EF goes through ProcessByte as the command. An IAC right at i
        // gives an empty run, which DataRun ignores.
        const std::size_t end = iac ? std::size_t(iac - data) : length;
        DataRun(data + i, end - i);
        i = end;
        if (i < length) {
            m_nTelnetState = Telnet::Iac;
            ++i;
        }
    }
    if (m_bStopped)
        return false;
    // NVT text is shown without waiting for an end of record, since plain telnet text may never
    // have one. An unfinished 3270 record stays in m_Record for the next call.
    if (RecordIsNvt())
        DeliverNvt();
    Flush();
    return true;
}

// Ends the protocol from inside a handler. Receive tests the flag after each step, so the rest of
// the block is dropped, and answers that are queued but not yet flushed are never sent.
void CTn3270Protocol::Stop()
{
    m_bStopped = true;
    m_Replies.clear();
    m_Record.clear();
    m_Header.clear();
    m_bInRecord = false;
}

void CTn3270Protocol::Flush()
{
    if (m_Replies.empty())
        return;
    Bytes out;
    // The queue is emptied before the event is raised, so a handler that leads to more replies or
    // another Flush can't send the same bytes twice.
    out.swap(m_Replies);
    m_pEvents->OnWire(out);
}

void CTn3270Protocol::ProcessByte(std::uint8_t b)
{
    switch (m_nTelnetState) {
    case Telnet::Data:
        if (b == IAC)
            m_nTelnetState = Telnet::Iac;
        else
            DataByte(b);
        break;
    case Telnet::Iac:
        // The state goes back to Data first, because ProcessCommand may move it on to Option or
        // Sub. Setting it afterwards would lose that.
        m_nTelnetState = Telnet::Data;
        if (b == IAC) {
            DataByte(IAC);
        } else {
            if (RecordIsNvt())
                DeliverNvt(); // text before a command is shown before the command acts
            ProcessCommand(b);
        }
        break;
    case Telnet::Option:
        m_nTelnetState = Telnet::Data;
        ProcessOption(b);
        break;
    case Telnet::Sub:
    case Telnet::SubIac:
        ProcessSubByte(b);
        break;
    }
}

void CTn3270Protocol::ProcessCommand(std::uint8_t cmd)
{
    switch (cmd) {
    case EOR:
        EndOfRecord();
        break;
    case WILL:
    case WONT:
    case DO:
    case DONT:
        // The option byte may arrive in a later block, so the verb is kept until ProcessOption
        // reads it.
        m_nPendingCommand = cmd;
        m_nTelnetState = Telnet::Option;
        break;
    case SB:
        m_Sub.clear();
        m_bSubOverflow = false;
        m_nTelnetState = Telnet::Sub;
        break;
    default: // SE, NOP, DM, BRK, IP, AO, AYT, EC, EL, GA
        break;
    }
}

void CTn3270Protocol::ProcessSubByte(std::uint8_t b)
{
    if (m_nTelnetState == Telnet::Sub) {
        if (b == IAC)
            m_nTelnetState = Telnet::SubIac;
        else if (m_Sub.size() < kMaxSubnegotiation)
            m_Sub.push_back(b);
        else
            m_bSubOverflow = true;
        return;
    }
    if (b == IAC) { // doubled IAC inside the subnegotiation
        m_nTelnetState = Telnet::Sub;
        if (m_Sub.size() < kMaxSubnegotiation)
            m_Sub.push_back(IAC);
        return;
    }
    // IAC SE ends it; any other command after IAC ends it too and is then obeyed
    m_nTelnetState = Telnet::Data;
    // An overlong subnegotiation is dropped whole, because acting on its first part could mean
    // obeying a cut-off name or list.
    if (m_bSubOverflow)
        Log("**ERROR**: Subnegotiation too long, ignored");
    else
        ProcessSubnegotiation();
    // Processing may have called Stop, for example on a rejected device type, and then the command
    // that follows must not be obeyed.
    if (b != SE && !m_bStopped)
        ProcessCommand(b);
}

// WONT and DONT share the default branch, and OptionRefused tells them apart by m_nPendingCommand.
void CTn3270Protocol::ProcessOption(std::uint8_t option)
{
    switch (m_nPendingCommand) {
    case DO: AnswerDo(option); break;
    case WILL: AnswerWill(option); break;
    default: OptionRefused(option); break;
    }
}

void CTn3270Protocol::Reply(std::uint8_t cmd, std::uint8_t option)
{
    static const char* const verbs[] = {"Sending WILL ", "Sending WON'T ", "Sending DO ", "Sending DON'T "};
    // The index relies on WILL, WONT, DO and DONT being consecutive codes, so DO - WILL = 2 picks
    // "Sending DO ". The answer is only queued; Flush sends it.
    Log(verbs[cmd - WILL] + Named(option, "(telnet option)"));
    m_Replies.insert(m_Replies.end(), {IAC, cmd, option});
}

// The flag serves both as the record that an option is agreed and as the guard against answering
// it again. Acknowledging each repeat could keep both sides answering one another without end.
void CTn3270Protocol::ReplyOnce(bool& answered, std::uint8_t cmd, std::uint8_t option)
{
    if (answered) {
        Log("Telnet option was already sent, ignored");
        return;
    }
    answered = true;
    Reply(cmd, option);
}

void CTn3270Protocol::AnswerDo(std::uint8_t option)
{
    Log("Received DO " + Named(option, "unknown telnet option"));
    switch (option) {
    case OPT_EOR: ReplyOnce(m_bWillEor, WILL, option); break;
    case OPT_BINARY: ReplyOnce(m_bWillBinary, WILL, option); break;
    case OPT_SGA: ReplyOnce(m_bWillSga, WILL, option); break;
    case OPT_TTYPE: ReplyOnce(m_bWillTtype, WILL, option); break;
    case OPT_TN3270E:
        if (m_Settings.bTN3270E)
            ReplyOnce(m_bWillTn3270e, WILL, option);
        else
            Reply(WONT, option);
        break;
    default: Reply(WONT, option); break;
    }
}

void CTn3270Protocol::AnswerWill(std::uint8_t option)
{
    Log("Received WILL " + Named(option, "(telnet option)"));
    switch (option) {
    case OPT_EOR:
        // Tested before ReplyOnce sets the flag, so the alternate size is taken on the first WILL
        // EOR and not again on repeats.
        if (!m_bDoEor)
            TakeAlternateSizeFromModel();
        ReplyOnce(m_bDoEor, DO, option);
        break;
    case OPT_BINARY: ReplyOnce(m_bDoBinary, DO, option); break;
    case OPT_ECHO:
        m_bServerEcho = true;
        ReplyOnce(m_bDoEcho, DO, option);
        break;
    case OPT_SGA: ReplyOnce(m_bDoSga, DO, option); break;
    default: Reply(DONT, option); break;
    }
}

void CTn3270Protocol::OptionRefused(std::uint8_t option)
{
    Log(std::string(m_nPendingCommand == WONT ? "Received WON'T " : "Received DON'T ") +
        Named(option, "(telnet option)"));
    // A refusal of BINARY or EOR ends the session. Stop comes before the event, so the protocol is
    // already inactive when the owner's handler runs.
    if (option == OPT_BINARY || option == OPT_EOR) {
        Stop();
        m_pEvents->OnOptionRefused(option);
        return;
    }
    if (option == OPT_ECHO)
        m_bServerEcho = false;
    // The option is off again: a later WILL or DO of it is a new request.
    if (m_nPendingCommand == WONT) {
        if (option == OPT_ECHO) {
            m_bDoEcho = false;
        } else if (option == OPT_SGA) {
            m_bDoSga = false;
        }
    } else if (option == OPT_SGA) {
        m_bWillSga = false;
    } else if (option == OPT_TTYPE) {
        m_bWillTtype = false;
    } else if (option == OPT_TN3270E) {
        m_bWillTn3270e = false;
    }
}

void CTn3270Protocol::TakeAlternateSizeFromModel()
{
    std::uint32_t rows = 24, cols = 80;
    SetAlternateSizeFromModel(m_Settings.modelName, rows, cols);
    char line[96];
    std::snprintf(line, sizeof line, "Session->m_nAlternateRowSize = %u, Session->m_nAlternateColumnSize = %u",
                  unsigned(rows), unsigned(cols));
    Log(line);
    m_pEvents->OnAlternateSize(rows, cols);
}

// ---- records

void CTn3270Protocol::DataByte(std::uint8_t b)
{
    // In TN3270E mode each record starts with a 5-byte header. Its bytes arrive here already
    // undoubled, and m_Header keeps a partial one between blocks.
    if (m_bTN3270E && !m_bInRecord) {
        m_Header.push_back(b);
        if (m_Header.size() == 5)
            HeaderComplete();
        return;
    }
    if (m_bSkipRecord)
        return;
    if (m_Record.size() >= kMaxRecord) {
        m_bOverflow = true;
        return;
    }
    m_Record.push_back(b);
}

void CTn3270Protocol::DataRun(const std::uint8_t* p, std::size_t n)
{
    if (m_bSkipRecord || n == 0)
        return;
    // Taking the minimum first keeps the subtraction from wrapping. What fits is kept and the rest
    // only sets the overflow flag, which makes EndOfRecord drop the record instead of passing on a
    // truncated one.
    const std::size_t room = kMaxRecord - std::min(kMaxRecord, m_Record.size());
    if (n > room) {
        m_bOverflow = true;
        n = room;
    }
    m_Record.insert(m_Record.end(), p, p + n);
}

// Raises the event on a real change only. It also clears m_bSscpLuText, so code entering SSCP-LU
// mode must set that flag after this call.
void CTn3270Protocol::SetState(std::uint32_t state)
{
    if (m_nSessionState == state)
        return;
    m_nSessionState = state;
    m_bSscpLuText = false;
    m_pEvents->OnSessionState(state);
}

void CTn3270Protocol::HeaderComplete()
{
    m_nDataType = m_Header[0];
    m_nResponseFlag = m_Header[2];
    // The sequence number is sent high byte first: 01 05 gives 0x0105 = 261. It is kept for the
    // responses and for the headers of outgoing records.
    m_nSeqNumber = std::uint16_t((m_Header[3] << 8) | m_Header[4]);
    m_Header.clear();
    m_bInRecord = true;
    m_bSkipRecord = false;
    m_bOverflow = false;
    m_Record.clear();

    if (m_nDataType <= TN_HEADER_PRINT_EOJ && m_pEvents->Logging())
        Log(std::string("Received ") + kDataTypeNames[m_nDataType]);
    switch (m_nDataType) {
    case TN_HEADER_3270_DATA:
        // The screen is erased only when the mode changes between NVT and 3270, so successive
        // records of one kind build on what is already shown.
        if (m_bNvtMode) {
            m_pEvents->OnEraseReset();
            m_bNvtMode = false;
        }
        SetState(4);
        break;
    case TN_HEADER_SCS_DATA:
        SetState(4);
        break;
    case TN_HEADER_NVT_DATA:
        m_bSscpLuText = false;
        if (!m_bNvtMode) {
            m_pEvents->OnEraseReset();
            m_bNvtMode = true;
        }
        break;
    case TN_HEADER_SSCP_LU_DATA: {
        // The old state must be read before SetState overwrites it: it decides both the erase and,
        // when it was 0, the start of the automatic macro.
        std::uint32_t old = m_nSessionState;
        if (old != 0 && !m_bSscpLuText) // entering SSCP-LU mode; later text goes on at the cursor
            m_pEvents->OnEraseReset();
        SetState(3);
        m_bSscpLuText = true;
        if (old == 0)
            m_pEvents->OnStartAutoMacro();
        break;
    }
    case TN_HEADER_PRINT_EOJ:
    // Nothing to do yet: the BIND image is parsed in EndOfRecord, once its whole body has arrived.
    case TN_HEADER_BIND_IMAGE:
        break;
    case TN_HEADER_UNBIND:
        SetState(3);
        // The body is still read up to its end-of-record mark, to stay in step with the stream,
        // but its bytes are thrown away.
        m_bSkipRecord = true;
        break;
    case TN_HEADER_RESPONSE:
    case TN_HEADER_REQUEST:
        m_bSkipRecord = true;
        break;
    default: {
        char line[64];
        std::snprintf(line, sizeof line, "**ERROR**: Received unexpected data type [%d]", m_nDataType);
        Log(line);
        m_bSkipRecord = true;
        break;
    }
    }
}

void CTn3270Protocol::DropRecord(const char* why)
{
    Log(why);
    m_Record.clear();
}

void CTn3270Protocol::EndOfRecord()
{
    // Text must be handled before the tests below. Whatever Receive has not yet delivered goes out
    // now, and closing the record makes the next byte start a header in TN3270E mode.
    if (RecordIsNvt()) {
        DeliverNvt();
        m_bInRecord = false;
        return;
    }
    if (m_bTN3270E && !m_bInRecord) {
        if (!m_Header.empty())
            Log("**ERROR**: End of record inside a TN3270E header, ignored");
        m_Header.clear();
        return;
    }
    // The flag is copied and cleared before any exit below, so that the next record doesn't
    // inherit it.
    bool skip = m_bSkipRecord;
    m_bInRecord = false;
    m_bSkipRecord = false;
    if (skip) {
        m_Record.clear();
        return;
    }
    if (m_bOverflow) {
        m_bOverflow = false;
        DropRecord("**ERROR**: Received record exceeds the record buffer, dropped");
        // The result is empty unless responses were agreed and the record's header asked for one.
        // Otherwise the host gets a negative response carrying the number of the dropped record.
        Bytes rsp = BuildResponse(0x1002);
        if (!rsp.empty())
            m_Replies.insert(m_Replies.end(), rsp.begin(), rsp.end());
        Flush();
        return;
    }
    if (m_bTN3270E && m_nDataType == TN_HEADER_BIND_IMAGE) {
        // The state changes before the event is raised, so OnSessionState comes ahead of
        // OnBindImage.
        SetState(4);
        BindImage bind;
        if (ParseBindImage(m_Record.data(), m_Record.size(), bind))
            m_pEvents->OnBindImage(bind);
        else
            Log("**ERROR**: BIND image too short, ignored");
        m_Record.clear();
        return;
    }
    if (!m_bTN3270E)
        SetState(4);
    // Queued answers leave before the handler runs, so they precede anything the handler itself
    // sends.
    Flush();
    Bytes record;
    // The bytes move to a local buffer because the handler may call Stop or feed in more data,
    // either of which would change m_Record under r.data. The pointer is therefore valid only
    // during OnRecord.
    record.swap(m_Record);
    Tn3270Record r;
    r.bTN3270E = m_bTN3270E;
    // Plain TN3270 has no header to name a type, so its records are passed on as 3270 data.
    r.dataType = m_bTN3270E ? m_nDataType : std::uint8_t(TN_HEADER_3270_DATA);
    r.data = record.data();
    r.length = record.size();
    m_pEvents->OnRecord(r);
    Reuse(record);
}

// The record's storage serves the next one, unless a handler started one meanwhile.
void CTn3270Protocol::Reuse(Bytes& used)
{
    if (!m_Record.empty())
        return;
    used.clear();
    m_Record.swap(used);
}

void CTn3270Protocol::DeliverNvt()
{
    if (m_Record.empty())
        return;
    Bytes text;
    // Moved out for the same reason as in EndOfRecord: the handler may alter m_Record while it is
    // still reading the text.
    text.swap(m_Record);
    m_pEvents->OnNvtText(text.data(), text.size());
    Reuse(text);
}

// ---- sending

Tn3270FrameState CTn3270Protocol::FrameState() const
{
    Tn3270FrameState f;
    f.bTN3270E = m_bTN3270E;
    f.bNvtMode = m_bNvtMode;
    f.bEorAgreed = m_bDoEor;
    f.bBinaryAgreed = m_bDoBinary;
    f.bResponses = HasFunction(FN_RESPONSES);
    f.functions = m_nFunctions;
    f.sessionState = m_nSessionState;
    f.seqNumber = m_nSeqNumber;
    return f;
}

Bytes CTn3270Protocol::FrameRecord(const Tn3270FrameState& state, const std::uint8_t* data, std::size_t length)
{
    Bytes out;
    // Room for the header, the end mark and a moderate number of doubled bytes. More doubling than
    // that only costs a reallocation.
    out.reserve(length + length / 16 + 8);
    if (state.bTN3270E) {
        // NVT mode takes precedence over the session state. Outside it, state 4 sends 3270 data
        // and every other state sends SSCP-LU data.
        std::uint8_t type = state.bNvtMode                ? TN_HEADER_NVT_DATA
                            : state.sessionState != 4 ? TN_HEADER_SSCP_LU_DATA
                                                      : TN_HEADER_3270_DATA;
        std::uint16_t seq = state.bResponses ? state.seqNumber : 0;
        const std::uint8_t header[5] = {type, 0, 0, std::uint8_t(seq >> 8), std::uint8_t(seq)};
        // The header is doubled too, as its number can hold an IAC: sequence 0x00FF makes the five
        // bytes go out as six, ending in 00 FF FF.
        AppendDoubled(out, header, 5);
    }
    AppendDoubled(out, data, length);
    // A TN3270E record always ends with IAC EOR. Plain TN3270 adds the mark only once the host has
    // agreed to it.
    if (state.bTN3270E || state.bEorAgreed)
        out.insert(out.end(), {IAC, EOR});
    return out;
}

Bytes CTn3270Protocol::FrameNvt(const Tn3270FrameState& state, const std::uint8_t* data, std::size_t length)
{
    // In TN3270E mode even keystrokes need a header and an end mark. In plain telnet the bytes
    // stand alone, with just IAC doubled.
    if (state.bTN3270E)
        return FrameRecord(state, data, length);
    Bytes out;
    AppendDoubled(out, data, length);
    return out;
}

Bytes CTn3270Protocol::BuildResponse(std::uint32_t senseCode) const
{
    if (!m_bTN3270E || !HasFunction(FN_RESPONSES))
        return {};
    return BuildResponseFor(m_nSeqNumber, m_nResponseFlag, senseCode);
}

Bytes CTn3270Protocol::BuildResponseFor(std::uint16_t seq, std::uint8_t flag, std::uint32_t senseCode)
{
    // A record flagged TN_RQD is answered in any case and one flagged TN_RQE only on an error,
    // that is a nonzero sense code. Any other flag gives an empty result, which callers must not
    // send as a record.
    if (!(flag == TN_RQD || (flag == TN_RQE && senseCode != 0)))
        return {};
    const std::uint8_t negative = senseCode != 0;
    const std::uint8_t body[6] = {
        TN_HEADER_RESPONSE, 0, negative, std::uint8_t(seq >> 8), std::uint8_t(seq),
        std::uint8_t(!negative ? 0x00 : senseCode == 0x1003 ? 0x00 : 0x02),
    };
    Bytes out;
    AppendDoubled(out, body, sizeof body);
    out.insert(out.end(), {IAC, EOR});
    return out;
}

// ---- subnegotiation

void CTn3270Protocol::SendSub(const Bytes& payload)
{
    m_Replies.insert(m_Replies.end(), {IAC, SB});
    // Only the payload is doubled. The IAC SB and IAC SE around it must stay single, or the host
    // would read them as data.
    AppendDoubled(m_Replies, payload.data(), payload.size());
    m_Replies.insert(m_Replies.end(), {IAC, SE});
}

void CTn3270Protocol::ProcessSubnegotiation()
{
    if (m_Sub.empty())
        return;
    const std::uint8_t* p = m_Sub.data() + 1;
    std::size_t n = m_Sub.size() - 1;
    if (m_Sub[0] == OPT_TTYPE) {
        if (n >= 1 && p[0] == TTYPE_SEND)
            SendTerminalType();
        return;
    }
    if (m_Sub[0] != OPT_TN3270E || n == 0)
        return;
    if (p[0] == TN_SEND) {
        Log("Received SB TN3270E SEND DEVICE-TYPE");
        SendDeviceTypeRequest();
    } else if (n >= 2 && p[0] == TN_DEVICE_TYPE && p[1] == TN_IS) {
        DeviceTypeIs(p + 2, n - 2);
    } else if (n >= 2 && p[0] == TN_DEVICE_TYPE && p[1] == TN_REJECT) {
        DeviceTypeReject(p + 2, n - 2);
    } else if (n >= 2 && p[0] == TN_FUNCTIONS && p[1] == TN_REQUEST) {
        FunctionsRequest(p + 2, n - 2);
    } else if (n >= 2 && p[0] == TN_FUNCTIONS && p[1] == TN_IS) {
        FunctionsIs(p + 2, n - 2);
    }
}

void CTn3270Protocol::SendTerminalType()
{
    Log("Received SB TTYPE SEND DEVICE-TYPE");
    std::string type = GetDeviceType(m_Settings.modelName, m_Settings.bTN3270E);
    Bytes payload = {OPT_TTYPE, TTYPE_IS};
    payload.insert(payload.end(), type.begin(), type.end());
    SendSub(payload);
    Log("Sending SB TTYPE IS " + type + " ");
}

void CTn3270Protocol::SendDeviceTypeRequest()
{
    std::string type = GetDeviceType(m_Settings.modelName, m_Settings.bTN3270E);
    Bytes payload = {OPT_TN3270E, TN_DEVICE_TYPE, TN_REQUEST};
    payload.insert(payload.end(), type.begin(), type.end());
    std::string line = "Sending SB TN3270E DEVICE-TYPE REQUEST " + type + " ";
    // Without a configured name the host picks the device. With one, a printer may ask to be
    // associated with that name; otherwise it is requested with CONNECT.
    if (!m_Settings.deviceName.empty()) {
        bool associate = m_Settings.bPrinter && m_Settings.bConnectViaAssociate;
        payload.push_back(associate ? TN_ASSOCIATE : TN_CONNECT);
        payload.insert(payload.end(), m_Settings.deviceName.begin(), m_Settings.deviceName.end());
        line += (associate ? "ASSOCIATE " : "CONNECT ") + m_Settings.deviceName;
    }
    SendSub(payload);
    Log(line);
}

void CTn3270Protocol::DeviceTypeIs(const std::uint8_t* p, std::size_t n)
{
    // The CONNECT byte separates the type from the device name. If it is absent, the whole text is
    // the type and the owner is told an empty name. A name longer than 8 bytes is cut to 8.
    const std::uint8_t* connect = std::find(p, p + n, TN_CONNECT);
    std::string type(p, connect);
    std::string name;
    if (connect != p + n)
        name.assign(connect + 1, connect + 1 + std::min<std::size_t>(8, std::size_t(p + n - connect - 1)));
    Log("Received SB TN3270E DEVICE_TYPE IS " + type + " ");
    m_pEvents->OnDeviceName(name);
    m_nFunctions = (1u << kFunctionCount) - 1;
    SendFunctionsRequest();
    // From here on, data bytes are read as TN3270E records, starting with a header. EOR and BINARY
    // count as agreed without their own negotiation, so the alternate size is taken here instead
    // of on a WILL EOR.
    m_bTN3270E = true;
    m_bDoEor = m_bDoBinary = true;
    TakeAlternateSizeFromModel();
}

void CTn3270Protocol::DeviceTypeReject(const std::uint8_t* p, std::size_t n)
{
    // 0xFF stands for a reason that is absent or malformed. It lies outside kRejectNames, so it
    // logs as "(unknown)", and the owner receives it unchanged.
    std::uint8_t reason = 0xFF;
    if (n >= 2 && p[0] == TN_REASON)
        reason = p[1];
    Log(std::string("Received SB TN3270E DEVICE-TYPE REJECT REASON ") +
        (reason < std::size(kRejectNames) ? kRejectNames[reason] : "(unknown)"));
    Stop();
    m_pEvents->OnDeviceTypeRejected(reason);
}

void CTn3270Protocol::FunctionsRequest(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t listed = MaskOf(p, n);
    Log("Received SB TN3270E FUNCTIONS REQUEST " + FunctionNames(listed));
    // Keeps only what both sides want: 0x1F held here and 0x15 listed by the host leave 0x15.
    m_nFunctions &= listed;
    if (!m_Settings.bPrinter && (m_nFunctions & kDisplayOnlyRefused)) {
        SendFunctionsRequest();
        return;
    }
    // With responses switched off in the settings, the host's list is countered by the same list
    // without RESPONSES: 0x15 becomes 0x11, sent as codes 0 and 4. The host's next message then
    // settles it.
    if ((listed & (1u << FN_RESPONSES)) && !m_Settings.bResponses) {
        m_nFunctions &= std::uint8_t(~(1u << FN_RESPONSES));
        Log("Sending SB TN3270E FUNCTIONS REQUEST for all requested functions except RESPONSES");
        SendFunctions(TN_REQUEST, std::uint8_t(listed & ~(1u << FN_RESPONSES)));
        return;
    }
    Log("Sending SB TN3270E FUNCTIONS IS for all requested functions");
    Bytes payload = {OPT_TN3270E, TN_FUNCTIONS, TN_IS};
    payload.insert(payload.end(), p, p + n);
    SendSub(payload);
}

void CTn3270Protocol::FunctionsIs(const std::uint8_t* p, std::size_t n)
{
    Log("Received SB TN3270E FUNCTIONS IS, 3270 mode established");
    // The host's list is final, so it replaces the local mask instead of being combined with it.
    m_nFunctions = MaskOf(p, n);
    SetState(3);
    m_nSeqNumber = 0;
    m_bTN3270E = true;
    m_bNvtMode = false;
    m_bDoEor = m_bDoBinary = true;
}

void CTn3270Protocol::SendFunctionsRequest()
{
    std::uint8_t mask = m_nFunctions;
    // Only the list sent loses RESPONSES; m_nFunctions itself keeps the bit until the host
    // answers.
    if (!m_Settings.bResponses)
        mask &= std::uint8_t(~(1u << FN_RESPONSES));
    Log("Sending SB TN3270E FUNCTIONS REQUEST " + FunctionNames(mask));
    SendFunctions(TN_REQUEST, mask);
}

// Writes the set bits as codes in ascending order, so 0x15 is sent as 0, 2, 4. An empty mask is
// valid and sends a list without codes.
void CTn3270Protocol::SendFunctions(std::uint8_t command, std::uint8_t mask)
{
    Bytes payload = {OPT_TN3270E, TN_FUNCTIONS, command};
    for (unsigned f = 0; f < kFunctionCount; ++f)
        if (mask & (1u << f))
            payload.push_back(std::uint8_t(f));
    SendSub(payload);
}
