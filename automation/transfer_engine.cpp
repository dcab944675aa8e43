/*
 * Runs one transfer as a state machine driven by the host's requests. Begin arms it, ProcessField
 * acts on a request and notes which reply is due, and TakeReply then builds that reply, reading
 * upload data at that moment. An abort or failure does not end a running exchange at once: the
 * host is told in the reply to its next data request, and its closing message ends the transfer.
 * Finish is the common exit, where the file is released before the owner hears the outcome.
 */
#include "automation/transfer_engine.h"

#include <algorithm>
#include <strings.h>

namespace {

enum : std::uint16_t { REQ_OPEN = 0x0012, REQ_INSERT = 0x4704, REQ_GET = 0x4611, REQ_CLOSE = 0x4112 };
enum : std::uint8_t { AID_STRUCTURED_FIELD = 0x88, SF_FILE_TRANSFER = 0xD0, HIGH_INSERT = 0x47, HIGH_GET = 0x46 };

// Offsets count from the field's identifier byte, which is also where the length given to
// ProcessField starts.
constexpr std::size_t kOpenNameOffset = 26;
constexpr std::size_t kInsertLengthOffset = 6;
constexpr std::size_t kInsertDataOffset = 8;
// The declared length covers five bytes besides the data, so 105 announces 100 data bytes. PutData
// adds the same five when sending.
constexpr std::size_t kInsertLengthBias = 5;
constexpr std::size_t kDataHeader = 17;
constexpr const char* kAbortLog = "Sending Abort Transfer (FT_ERROR_CMDFAIL)";

// Two-byte numbers in these fields have the high byte first.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

void Put16(std::uint8_t* p, std::size_t value)
{
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}

void Put32(std::uint8_t* p, std::uint32_t value)
{
    Put16(p, value >> 16);
    Put16(p + 2, value & 0xFFFF);
}

void Append(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

} // namespace

bool CTransferEngine::Begin(bool send, std::size_t fieldSize, std::unique_ptr<ITransferFile> file,
                            ITransferEvents& events)
{
    // On refusal the running transfer is untouched, and the file passed in is destroyed with the
    // parameter.
    if (Active() || !file)
        return false;
    m_state = TransferState::Starting;
    m_send = send;
    m_messageMode = m_eof = m_dataClosed = m_finalClose = false;
    m_fieldSize = std::clamp(fieldSize, kMinFieldSize, kMaxFieldSize);
    m_record = 0;
    m_bytes = 0;
    m_errorId = 0;
    m_failure.clear();
    m_reply = Reply::None;
    m_file = std::move(file);
    // Only the address is kept, so the events object must outlive the transfer.
    m_events = &events;
    return true;
}

bool CTransferEngine::ProcessField(const std::uint8_t* field, std::size_t length)
{
    // Three bytes are the identifier and the two-byte request type read below.
    if (length < 3 || (!Active() && !m_finalClose))
        return false;
    const std::uint16_t type = Get16(field + 1);
    m_reply = Reply::None;
    if (!Active()) { // only the Close that follows the host's message is left
        // The permission is spent on whichever field comes next, even if it is not a Close.
        m_finalClose = false;
        if (type != REQ_CLOSE)
            return false;
        m_reply = Reply::Close;
        return true;
    }
    m_events->RestartTimer();
    switch (type) {
    case REQ_OPEN:
        OnOpen(field, length);
        return true;
    case REQ_INSERT:
        OnInsert(field, length);
        return true;
    case REQ_GET:
        OnGet();
        return true;
    case REQ_CLOSE:
        OnClose();
        return true;
    default:
        return false;
    }
}

void CTransferEngine::OnOpen(const std::uint8_t* field, std::size_t length)
{
    // The host sends its closing message as if it were a file with this name. The length test
    // comes first because the seven characters end at byte 33, and a shorter field must not be
    // read that far.
    m_messageMode = length >= kOpenNameOffset + 7 &&
                    ::strncasecmp(reinterpret_cast<const char*>(field + kOpenNameOffset), "FT:MSG ", 7) == 0;
    if (!m_messageMode) { // the message's Open keeps the count of the data moved
        // An Open that arrives after an abort or failure leaves that state in place, so the
        // transfer is not revived.
        if (m_state == TransferState::Starting) {
            m_state = TransferState::Running;
            m_events->Status("File transfer in progress...");
        }
        m_bytes = 0;
        m_events->Progress(0);
    }
    m_eof = false;
    // Record numbers start again at 1 with each Open and advance as replies are built in
    // TakeReply.
    m_record = 1;
    m_reply = Reply::Open;
}

void CTransferEngine::OnInsert(const std::uint8_t* field, std::size_t length)
{
    const std::size_t declared = length >= kInsertDataOffset ? Get16(field + kInsertLengthOffset) : 0;
    const std::size_t room = length >= kInsertDataOffset ? length - kInsertDataOffset : 0;
    // The lower bound is tested first because the unsigned subtraction would wrap. With 100 bytes
    // present, a declared 105 is accepted and 106 is not.
    const bool valid = declared >= kInsertLengthBias && declared - kInsertLengthBias <= room;
    const std::size_t size = valid ? declared - kInsertLengthBias : 0;
    const std::uint8_t* data = field + kInsertDataOffset;
    // Acknowledging is the default; Fail replaces it with an abort.
    m_reply = Reply::InsertAck;
    if (m_messageMode) {
        // A message with an excessive length is cut to the bytes present instead of refused, since
        // it is what ends the transfer.
        OnHostMessage(data, declared >= kInsertLengthBias ? std::min(declared - kInsertLengthBias, room) : 0);
        return;
    }
    // The data is dropped, and the pending acknowledgement is what TakeReply turns into the abort.
    if (m_state == TransferState::AbortRequested) {
        m_events->Status("File transfer aborted by user. Waiting for host ACK...");
        return;
    }
    if (m_state == TransferState::Failed)
        return Fail("", HIGH_INSERT);
    if (m_send || m_state != TransferState::Running)
        return Fail("The host sent data that this transfer does not take.", HIGH_INSERT);
    if (!valid)
        return Fail("The host sent a data block of a wrong length.", HIGH_INSERT);
    if (size == 0)
        return;
    if (m_bytes == 0)
        m_events->Status("Receiving file...");
    if (!m_file->Write(data, size))
        return Fail("File write error.", HIGH_INSERT);
    m_bytes += size;
    m_events->Progress(m_bytes);
}

void CTransferEngine::OnGet()
{
    if (m_state == TransferState::AbortRequested) {
        m_reply = Reply::Get;
        return;
    }
    if (m_state == TransferState::Failed)
        return Fail("", HIGH_GET);
    if (!m_send || m_messageMode || m_state != TransferState::Running)
        return Fail("The host asked for data that this transfer does not send.", HIGH_GET);
    // The file is not read yet; TakeReply fetches the block when it builds the reply.
    m_reply = Reply::Get;
}

void CTransferEngine::OnClose()
{
    if (!m_messageMode && m_state == TransferState::Running) {
        // OnHostMessage accepts a success message only after this Close, so a transfer cut off
        // midway cannot be committed.
        m_dataClosed = true;
        if (m_send)
            m_events->Status("File sent.");
    }
    m_reply = Reply::Close;
}

void CTransferEngine::OnHostMessage(const std::uint8_t* text, std::size_t length)
{
    // A dollar sign ends the message text; without one the whole text is used.
    const std::uint8_t* dollar = std::find(text, text + length, '$');
    std::string message(text, dollar);
    const bool completed = message.rfind("TRANS03", 0) == 0;
    TransferOutcome outcome;
    outcome.errorId = m_errorId;
    // The order of these cases matters. A failure or abort on this side outranks the host's
    // message, so even TRANS03 cannot turn it into a success. Commit comes last because it changes
    // the user's file and can itself still fail.
    if (m_state == TransferState::Failed) {
        outcome.errorId = m_errorId ? m_errorId : kErrorFailedHere;
        outcome.message = m_failure;
    } else if (m_state == TransferState::AbortRequested) {
        outcome.errorId = kErrorAborted;
    } else if (!completed || !m_dataClosed || m_state != TransferState::Running) {
        outcome.message = message.empty() ? "The host ended the transfer." : message;
    } else if (!m_file->Commit()) {
        m_events->Status("File write error.");
        outcome.errorId = kErrorFailedHere;
        outcome.message = "File write error.";
    } else {
        if (!m_send)
            m_events->Status("File received.");
        outcome.success = true;
    }
    Finish(std::move(outcome));
    // These two are set after Finish because it clears both.
    m_reply = Reply::InsertAck; // the host waits for it before its last Close
    m_finalClose = true;
}

void CTransferEngine::Fail(const std::string& text, std::uint8_t requestHigh)
{
    if (!text.empty()) {
        m_events->Status(text);
        // The first reason is kept for the outcome, as later ones tend to follow from it.
        if (m_failure.empty())
            m_failure = text;
    }
    // The abort reply carries the high byte of the request it refuses, 0x47 for an insert or 0x46
    // for a get.
    m_abortType = requestHigh;
    m_reply = Reply::Abort;
    m_state = TransferState::Failed;
}

void CTransferEngine::Finish(TransferOutcome outcome)
{
    // The engine is idle and the file released before Finished is called, so the owner sees a
    // transfer that is over. A successful file must have been committed by the caller.
    m_state = TransferState::Idle;
    m_reply = Reply::None;
    m_finalClose = false;
    if (m_file && !outcome.success)
        m_file->Discard();
    m_file.reset();
    m_events->Finished(outcome);
}

void CTransferEngine::UserAbort()
{
    if (!Active())
        return;
    m_errorId = kErrorAborted;
    // No Open has been taken yet, so there is no exchange to wind up and the transfer ends at
    // once. Once running, the abort has to wait for a request it can answer.
    if (m_state == TransferState::Starting) {
        TransferOutcome outcome;
        outcome.errorId = kErrorAborted;
        Finish(std::move(outcome));
    } else if (m_state == TransferState::Running) {
        m_state = TransferState::AbortRequested;
    }
}

void CTransferEngine::TimeOut()
{
    if (!Active())
        return;
    m_errorId = kErrorAborted;
    TransferOutcome outcome;
    outcome.errorId = kErrorAborted;
    // A silent host offers no request to answer, so the transfer ends from any active state
    // without a reply.
    Finish(std::move(outcome));
}

const char* CTransferEngine::TakeReply(std::vector<std::uint8_t>& out)
{
    Reply reply = m_reply;
    // Taking the reply clears it, so a second call appends nothing.
    m_reply = Reply::None;
    // Checking here also catches an abort that came after ProcessField had chosen its reply. Open
    // and Close replies still go out unchanged, because the abort answers a data request.
    if (m_state == TransferState::AbortRequested && (reply == Reply::InsertAck || reply == Reply::Get)) {
        m_events->Status("File transfer aborted by user.");
        m_abortType = reply == Reply::Get ? HIGH_GET : HIGH_INSERT;
        // From here on, further data requests are answered with an abort too.
        m_state = TransferState::Failed;
        reply = Reply::Abort;
    }
    const char* log = nullptr;
    switch (reply) {
    case Reply::None:
        return nullptr;
    case Reply::Open:
        Append(out, {AID_STRUCTURED_FIELD, 0x00, 0x05, SF_FILE_TRANSFER, 0x00, 0x09});
        log = "Sending Open Request ACK (FT_OPEN_REPLY)";
        break;
    case Reply::InsertAck:
        // The field length counts itself but not the leading AID: these 12 bytes declare 11. The
        // last four are filled with the record number below.
        Append(out, {AID_STRUCTURED_FIELD, 0x00, 0x0B, SF_FILE_TRANSFER, 0x47, 0x05, 0x63, 0x06, 0, 0, 0, 0});
        Put32(out.data() + out.size() - 4, m_record++);
        log = "Sending Get Request ACK";
        break;
    case Reply::Get:
        if (m_eof) {
            Append(out, {AID_STRUCTURED_FIELD, 0x00, 0x09, SF_FILE_TRANSFER, 0x46, 0x08, 0x69, 0x04, 0x22, 0x00});
            m_events->Status("End of file reached.");
            log = "Sending Put Request ACK (EOF)";
        } else {
            // When the read fails, PutData has already appended the abort itself.
            log = PutData(out) ? "Sending file data (FT_PUT_REPLY)" : kAbortLog;
        }
        break;
    case Reply::Close:
        Append(out, {AID_STRUCTURED_FIELD, 0x00, 0x05, SF_FILE_TRANSFER, 0x41, 0x09});
        log = "Sending Close Request ACK (FT_CLOSE_REPLY)";
        break;
    case Reply::Abort:
        PutAbort(out);
        log = kAbortLog;
        break;
    }
    if (Active())
        m_events->RestartTimer();
    return log;
}

bool CTransferEngine::PutData(std::vector<std::uint8_t>& out)
{
    const std::size_t limit = BlockLimit();
    const std::size_t start = out.size();
    // Room for a full block is made first so that the file is read straight into place behind the
    // header. A field size of 2048 leaves 2031 data bytes after the 17 of the header.
    out.resize(start + kDataHeader + limit);
    std::uint8_t* p = out.data() + start;
    const long got = m_file->Read(p + kDataHeader, limit);
    if (got < 0) {
        // Removes the unfinished block, so that only the abort follows what the caller already had
        // in the buffer.
        out.resize(start);
        Fail("File read error.", HIGH_GET);
        PutAbort(out);
        return false;
    }
    const auto size = static_cast<std::size_t>(got);
    // Shrinking a vector does not move its storage, so p stays valid.
    out.resize(start + kDataHeader + size);
    // Relies on Read returning a short count only at the end of the file; the next Get is then
    // answered with end of file.
    m_eof = size < limit;
    static constexpr std::uint8_t kHeader[] = {AID_STRUCTURED_FIELD, 0, 0, SF_FILE_TRANSFER, 0x46, 0x05, 0x63, 0x06};
    std::copy(std::begin(kHeader), std::end(kHeader), p);
    // The 17 header bytes without the AID make 16, so 2031 data bytes are declared as 2047.
    Put16(p + 1, size + 16);
    Put32(p + 8, m_record++);
    p[12] = 0xC0;
    p[13] = 0x80;
    p[14] = 0x61;
    Put16(p + 15, size + 5);
    m_bytes += size;
    m_events->Progress(m_bytes);
    return true;
}

void CTransferEngine::PutAbort(std::vector<std::uint8_t>& out)
{
    Append(out, {AID_STRUCTURED_FIELD, 0x00, 0x09, SF_FILE_TRANSFER, m_abortType, 0x08, 0x69, 0x04, 0x00, 0x00});
}
