// The DFT side of an IND$FILE transfer, without I/O: the host's file-transfer structured
// fields go in, the replies come out through TakeReply, and the PC file is reached through
// ITransferFile. Not thread-safe: the owner serialises every call (the host-update lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The PC side of one transfer: the upload source, or the download target.
class ITransferFile {
public:
    virtual ~ITransferFile() = default;
    // Up to `size` bytes; fewer only at the end of the file. -1 on a read error.
    virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
    // All of the bytes, or false.
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
    // The host sent the file whole: make it the user's file. False when that failed.
    virtual bool Commit() = 0;
    // The transfer did not complete: leave the user's file as it was.
    virtual void Discard() = 0;
};

enum class TransferState { Idle = 0, Starting = 1, Running = 2, AbortRequested = 3, Failed = 4 };

struct TransferOutcome {
    bool success = false;
    unsigned errorId = 0;  // 10622 time-out or user abort, 61255 failed on the PC side; 0 none
    std::string message;   // the host's closing message or the failure's text; empty for TRANS03
};

// What the engine tells its owner while the transfer runs.
class ITransferEvents {
public:
    virtual ~ITransferEvents() = default;
    virtual void Status(const std::string& text) = 0;
    virtual void Progress(std::uint64_t bytes) = 0;
    // Another time-out period starts now.
    virtual void RestartTimer() = 0;
    // The transfer ended (once per transfer); the file is committed or discarded already.
    virtual void Finished(const TransferOutcome& outcome) = 0;
};

class CTransferEngine {
public:
    static constexpr std::size_t kMinFieldSize = 2048;
    static constexpr std::size_t kMaxFieldSize = 32512;
    static constexpr std::size_t kGetOverhead = 17;
    static constexpr unsigned kErrorAborted = 10622;
    static constexpr unsigned kErrorFailedHere = 61255;

    // Arms a transfer; false while one is active. The field size is kept for the whole
    // transfer (clamped to the sizes the query reply may offer).
    bool Begin(bool send, std::size_t fieldSize, std::unique_ptr<ITransferFile> file, ITransferEvents& events);
    // One file-transfer structured field, from its identifier byte on. False when no
    // transfer is active or the request is not one of ours.
    bool ProcessField(const std::uint8_t* field, std::size_t length);
    // Appends the reply to the last request (AID and length included) and gives its log
    // line; nothing is appended and nullptr given when none is due.
    const char* TakeReply(std::vector<std::uint8_t>& out);
    // The user's abort; the time-out of the owner's timer.
    void UserAbort();
    void TimeOut();

    TransferState State() const { return m_state; }
    bool Active() const { return m_state != TransferState::Idle; }
    bool Sending() const { return m_send; }
    std::uint64_t Bytes() const { return m_bytes; }
    unsigned ErrorId() const { return m_errorId; }
    std::size_t FieldSize() const { return m_fieldSize; }
    std::size_t BlockLimit() const { return m_fieldSize - kGetOverhead; }

private:
    enum class Reply { None, Open, InsertAck, Get, Close, Abort };

    void OnOpen(const std::uint8_t* field, std::size_t length);
    void OnInsert(const std::uint8_t* field, std::size_t length);
    void OnGet();
    void OnClose();
    void OnHostMessage(const std::uint8_t* text, std::size_t length);
    void Fail(const std::string& text, std::uint8_t requestHigh);
    void Finish(TransferOutcome outcome);
    bool PutData(std::vector<std::uint8_t>& out);
    void PutAbort(std::vector<std::uint8_t>& out);

    TransferState m_state = TransferState::Idle;
    bool m_send = false;
    bool m_messageMode = false;
    bool m_eof = false;
    bool m_dataClosed = false;
    bool m_finalClose = false; // the transfer ended; the host's last Close is still answered
    std::size_t m_fieldSize = kMinFieldSize;
    std::uint32_t m_record = 0;
    std::uint64_t m_bytes = 0;
    unsigned m_errorId = 0;
    std::string m_failure;
    Reply m_reply = Reply::None;
    std::uint8_t m_abortType = 0;
    std::unique_ptr<ITransferFile> m_file;
    ITransferEvents* m_events = nullptr;
};
