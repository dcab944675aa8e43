// A scripted TN3270/TN3270E host on a loopback port for tests: it accepts one connection
// and runs its steps in order (send bytes, expect the client's bytes exactly, expect whole
// records, close), recording what the client sent. Its IND$FILE side reads the typed
// transfer command, queries the DDM size and runs the DFT requests of a transfer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakehost {

using Bytes = std::vector<std::uint8_t>;

Bytes Ebcdic(const std::string& text); // printable ASCII in CCSID 37; anything else '?'
std::string AsciiOf(const Bytes& ebcdic); // the reverse; anything else '?'
Bytes Raw(std::initializer_list<int> bytes);
std::string HexOf(const Bytes& bytes);

class FakeTn3270Host {
public:
    // Listens on an ephemeral port of `address` ("127.0.0.1" or "::1").
    explicit FakeTn3270Host(const std::string& address = "127.0.0.1");
    ~FakeTn3270Host();
    FakeTn3270Host(const FakeTn3270Host&) = delete;
    FakeTn3270Host& operator=(const FakeTn3270Host&) = delete;

    std::uint16_t Port() const { return m_port; }
    bool Listening() const { return m_listen >= 0; }

    FakeTn3270Host& Send(const Bytes& bytes);
    // The client's next bytes must be exactly these.
    FakeTn3270Host& Expect(const Bytes& bytes);
    // The client's next record (up to IAC EOR, IAC doubling undone) must be exactly this.
    FakeTn3270Host& ExpectRecord(const Bytes& record);
    // Reads `count` records, kept for Records().
    FakeTn3270Host& ReadRecords(int count);
    // Waits until the test calls Release (a point where the test acts on the client).
    FakeTn3270Host& Hold();
    FakeTn3270Host& Close();
    // No byte from the client for `ms` milliseconds.
    FakeTn3270Host& ExpectSilence(int ms);

    // IND$FILE. The host's requests go out as Write Structured Field records, each reply
    // is checked byte for byte against the DFT rules.
    // The next record is an Enter whose modified fields hold exactly `command`.
    FakeTn3270Host& ExpectTransferCommand(const std::string& command);
    // Read Partition Query: the Summary must list DDM; its inbound size sizes the Inserts.
    FakeTn3270Host& QueryTransferSize();
    FakeTn3270Host& DftOpen(bool message = false);
    // The data in Inserts of the DDM size less 17 bytes, each acknowledged in turn.
    FakeTn3270Host& DftInsert(const Bytes& data);
    // One Insert that the client must answer with the abort reply.
    FakeTn3270Host& DftInsertRefused(const Bytes& data);
    // Gets up to the end-of-file reply; the data is kept for Uploaded().
    FakeTn3270Host& DftGetAll();
    FakeTn3270Host& DftClose();
    // The host's closing message: Open "FT:MSG ", the Insert of `text`, Close.
    FakeTn3270Host& HostMessage(const std::string& text);
    // A whole download or upload, ended by the message "TRANS03 File transfer complete$".
    FakeTn3270Host& HostDownload(const Bytes& data);
    FakeTn3270Host& HostUpload();
    Bytes Uploaded() const;
    std::size_t TransferFieldSize() const { return m_fieldSize; }

    // Every Send goes out one byte per write.
    void SplitSends(bool split) { m_bSplit = split; }
    // Reads take what the connection holds, not one byte per read (long transfers).
    void BufferedReads(bool buffered) { m_bBuffered = buffered; }
    // The connection's receive buffer as small as the system allows (before Start).
    void SmallReceiveBuffer();

    // Accepts one connection and runs the script on a thread of its own.
    void Start();
    void Release();
    // Waits for the script to end; true when every step passed, else `error` says why.
    bool Finish(std::string* error, int timeoutMs = 10000);
    std::vector<Bytes> Records() const;
    // When each record was read whole, on the host's clock.
    std::vector<std::chrono::steady_clock::time_point> RecordTimes() const;

private:
    struct Step {
        enum Kind { SendBytes, ExpectBytes, ExpectOneRecord, ReadSomeRecords, HoldHere, CloseConnection, Action } kind;
        Bytes bytes;
        int count = 0;
        std::function<bool()> action = {};
    };

    FakeTn3270Host& Do(std::function<bool()> action);
    bool SendRecord(const Bytes& record);
    bool SendDft(const Bytes& field);
    bool ExpectReply(const Bytes& reply, const char* what);
    bool ReadQueryReply();
    bool InsertBlock(const std::uint8_t* data, std::size_t size, bool refused);
    bool GetBlocks();

    void Run();
    bool RunStep(const Step& step);
    bool ReadByte(std::uint8_t& b);
    bool ReadRecord(Bytes& record);
    bool WriteAll(const std::uint8_t* data, std::size_t length);
    void Fail(const std::string& why);

    int m_listen = -1;
    std::atomic<int> m_conn{-1};
    std::uint16_t m_port = 0;
    bool m_bSplit = false;
    bool m_bBuffered = false;
    std::vector<Step> m_steps;
    std::thread m_thread;
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bReleased{false};
    mutable std::mutex m_lock;
    std::string m_error;
    std::vector<Bytes> m_records;
    std::vector<std::chrono::steady_clock::time_point> m_recordTimes;
    int m_timeoutMs = 10000;
    std::size_t m_fieldSize = 0;
    std::uint32_t m_record = 0;
    Bytes m_uploaded;
    Bytes m_in; // read from the connection, not yet taken
    std::size_t m_inAt = 0;
};

// A socket listening on an ephemeral port of 127.0.0.1, its port in `port`; -1 on failure.
int ListenOnLoopback(int backlog, std::uint16_t& port);

// The server's side of the usual negotiations, as script steps.
void PlainNegotiation(FakeTn3270Host& host, const std::string& terminalType);
// DO TN3270E up to FUNCTIONS IS; `requested` is the client's FUNCTIONS REQUEST list and
// `agreed` the list the host answers with FUNCTIONS IS.
void Tn3270eNegotiation(FakeTn3270Host& host, const std::string& deviceType, const std::string& luName,
                        const Bytes& requested, const Bytes& agreed);
// The same for a printer asking for the printer LU of the display LU `displayLu`
// (DEVICE-TYPE REQUEST with ASSOCIATE).
void Tn3270eAssociateNegotiation(FakeTn3270Host& host, const std::string& deviceType, const std::string& displayLu,
                                 const std::string& luName, const Bytes& requested, const Bytes& agreed);
// A BIND image for LU type 2: chains from the secondary, primary RUs of 256 bytes
// (0x85), secondary RUs of 1024 (0x87), 24 x 80 basic and 32 x 80 alternate.
Bytes Lu2Bind();
// An Erase/Write logon screen: a protected title line and one unprotected input field.
Bytes LogonScreen(const std::string& title);

} // namespace fakehost
