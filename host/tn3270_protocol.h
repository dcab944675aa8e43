// The TN3270 and TN3270E protocol without any I/O: telnet option negotiation, the TN3270E
// subnegotiation, record framing with IAC doubling and IAC EOR, TN3270E headers, responses
// and BIND images. Bytes received go in through Receive in any chunking; bytes for the
// host and everything the session must act on come out through ITn3270Events.
#pragma once

#include "host/telnet_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The connection settings the negotiation depends on, taken at Reset.
struct Tn3270Settings {
    bool bTN3270E = false;             // [Connection] TN3270E
    bool bResponses = false;           // [Connection] Responses
    bool bPrinter = false;             // a printer session
    bool bConnectViaAssociate = false; // [Connection] ConnectViaAssociate
    std::string modelName;             // [Connection] ModelName
    std::string deviceName;            // [Connection] DeviceName
};

// A TN3270E BIND image as far as the emulator uses it.
struct BindImage {
    std::uint8_t luType = 0;
    Bytes appName; // in the host code page, at most 8 bytes
    Bytes image;   // the whole BIND as received
    std::uint32_t basicRows = 24, basicCols = 80;
    std::uint32_t alternateRows = 24, alternateCols = 80;
};

// One record completed by IAC EOR.
struct Tn3270Record {
    bool bTN3270E = false;
    std::uint8_t dataType = TN_HEADER_3270_DATA; // TN3270E data type; 3270-DATA in plain TN3270
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
};

// What sending depends on: a snapshot of the negotiated state, so that another thread can
// frame records while the receive thread goes on negotiating.
struct Tn3270FrameState {
    bool bTN3270E = false;
    bool bNvtMode = false;
    bool bEorAgreed = false;
    bool bBinaryAgreed = false;
    bool bResponses = false;     // the RESPONSES function was agreed
    std::uint8_t functions = 0;  // the agreed TN3270E functions, by bit
    std::uint32_t sessionState = 0;
    std::uint16_t seqNumber = 0;
};

class ITn3270Events {
public:
    virtual ~ITn3270Events() = default;
    // Bytes to send to the host.
    virtual void OnWire(const Bytes& bytes) = 0;
    // A 3270, SCS, SSCP-LU or PRINT-EOJ record at its IAC EOR.
    virtual void OnRecord(const Tn3270Record& record) = 0;
    // NVT text, as it arrives.
    virtual void OnNvtText(const std::uint8_t* data, std::size_t length) = 0;
    // A record's data type asks for an Erase/Reset to the basic size.
    virtual void OnEraseReset() = 0;
    virtual void OnSessionState(std::uint32_t state) = 0;
    // The first SSCP-LU data of a connection.
    virtual void OnStartAutoMacro() = 0;
    virtual void OnBindImage(const BindImage& bind) = 0;
    virtual void OnAlternateSize(std::uint32_t rows, std::uint32_t cols) = 0;
    // The device name the server connected us to (empty when it gave none).
    virtual void OnDeviceName(const std::string& name) = 0;
    // The server refused the device type; the connection is to end.
    virtual void OnDeviceTypeRejected(std::uint8_t reason) = 0;
    // WONT or DONT for BINARY or EOR; the connection is to end.
    virtual void OnOptionRefused(std::uint8_t option) = 0;
    virtual void OnLog(const std::string& line) = 0;
    // Whether lines that would be logged for every record are wanted (tracing is on).
    virtual bool Logging() const { return true; }
};

class CTn3270Protocol {
public:
    static constexpr std::size_t kMaxRecord = 64 * 1024;
    static constexpr std::size_t kMaxSubnegotiation = 512;

    explicit CTn3270Protocol(ITn3270Events& events) : m_pEvents(&events) {}

    // Clears the negotiation state for a new connection (the function flags stay).
    void Reset(const Tn3270Settings& settings);
    // Processes received bytes; false when the connection must end (nothing more is read).
    bool Receive(const std::uint8_t* data, std::size_t length);

    Tn3270FrameState FrameState() const;
    // A record to send: TN3270E header, IAC doubling and IAC EOR as negotiated.
    static Bytes FrameRecord(const Tn3270FrameState& state, const std::uint8_t* data, std::size_t length);
    // NVT keys: a TN3270E NVT-DATA record in TN3270E mode, else raw bytes with IAC doubled.
    static Bytes FrameNvt(const Tn3270FrameState& state, const std::uint8_t* data, std::size_t length);
    Bytes FrameRecord(const std::uint8_t* data, std::size_t length) const
    {
        return FrameRecord(FrameState(), data, length);
    }
    Bytes FrameNvt(const std::uint8_t* data, std::size_t length) const { return FrameNvt(FrameState(), data, length); }
    // The TN3270E RESPONSE record due for the last record received, given the sense code
    // its processing set; empty when none is due (RESPONSES not agreed, or not asked for).
    Bytes BuildResponse(std::uint32_t senseCode) const;
    // The RESPONSE record for a record with sequence number `seq` and response flag `flag`.
    static Bytes BuildResponseFor(std::uint16_t seq, std::uint8_t flag, std::uint32_t senseCode);

    bool IsTN3270E() const { return m_bTN3270E; }
    bool IsNVT(bool strict) const;
    bool EorAgreed() const { return m_bDoEor; }
    bool BinaryAgreed() const { return m_bDoBinary; }
    bool ServerEcho() const { return m_bServerEcho; }
    bool HasFunction(std::uint8_t function) const { return (m_nFunctions >> function) & 1u; }
    std::uint8_t Functions() const { return m_nFunctions; }
    std::uint16_t SeqNumber() const { return m_nSeqNumber; }
    std::uint8_t ResponseFlag() const { return m_nResponseFlag; }
    std::uint32_t SessionState() const { return m_nSessionState; }
    bool InRecord() const { return m_bInRecord || !m_Record.empty(); }

    static std::string GetDeviceType(const std::string& modelName, bool bTN3270E);
    // The model name of a device type without "-E" ("IBM-3278-2"); empty when unknown.
    static std::string ModelNameOf(const std::string& deviceType);
    static bool SetAlternateSizeFromModel(const std::string& modelName, std::uint32_t& rows, std::uint32_t& cols);
    // Parses a BIND image; false when it is too short to hold the screen sizes.
    static bool ParseBindImage(const std::uint8_t* data, std::size_t length, BindImage& bind);
    static void AppendDoubled(Bytes& out, const std::uint8_t* data, std::size_t length);

private:
    enum class Telnet : std::uint8_t { Data, Iac, Option, Sub, SubIac };

    // The bytes under assembly are NVT text: plain telnet before BINARY and EOR are agreed,
    // or the body of a TN3270E NVT-DATA record.
    bool RecordIsNvt() const;
    void ProcessByte(std::uint8_t b);
    void ProcessCommand(std::uint8_t cmd);
    void ProcessOption(std::uint8_t option);
    void ProcessSubByte(std::uint8_t b);
    void AnswerDo(std::uint8_t option);
    void AnswerWill(std::uint8_t option);
    void OptionRefused(std::uint8_t option);
    void Reply(std::uint8_t cmd, std::uint8_t option);
    void ReplyOnce(bool& answered, std::uint8_t cmd, std::uint8_t option);
    void DataByte(std::uint8_t b);
    void DataRun(const std::uint8_t* p, std::size_t n);
    void Reuse(Bytes& used);
    void HeaderComplete();
    void EndOfRecord();
    void DeliverNvt();
    void DropRecord(const char* why);
    void SetState(std::uint32_t state);
    void Flush();
    void Stop();
    void Log(const std::string& line) { m_pEvents->OnLog(line); }

    void ProcessSubnegotiation();
    void SendTerminalType();
    void SendDeviceTypeRequest();
    void DeviceTypeIs(const std::uint8_t* p, std::size_t n);
    void DeviceTypeReject(const std::uint8_t* p, std::size_t n);
    void FunctionsRequest(const std::uint8_t* p, std::size_t n);
    void FunctionsIs(const std::uint8_t* p, std::size_t n);
    void SendFunctionsRequest();
    void SendFunctions(std::uint8_t command, std::uint8_t mask);
    void SendSub(const Bytes& payload);
    void TakeAlternateSizeFromModel();

    ITn3270Events* m_pEvents;
    Tn3270Settings m_Settings;

    Telnet m_nTelnetState = Telnet::Data;
    std::uint8_t m_nPendingCommand = 0; // WILL, WONT, DO or DONT awaiting its option
    Bytes m_Sub;
    bool m_bSubOverflow = false;
    Bytes m_Replies;
    bool m_bStopped = false;

    // answered-already flags
    bool m_bWillEor = false, m_bWillBinary = false, m_bWillSga = false, m_bWillTtype = false, m_bWillTn3270e = false;
    bool m_bDoEor = false, m_bDoBinary = false, m_bDoEcho = false, m_bDoSga = false;
    bool m_bServerEcho = false;

    bool m_bTN3270E = false;
    bool m_bNvtMode = false;
    std::uint8_t m_nFunctions = 0;
    std::uint32_t m_nSessionState = 0;
    bool m_bSscpLuText = false; // the last record was SSCP-LU data and the state is unchanged since

    // the record under assembly
    Bytes m_Header;
    bool m_bInRecord = false; // header read (TN3270E) and body under way
    bool m_bSkipRecord = false;
    bool m_bOverflow = false;
    std::uint8_t m_nDataType = TN_HEADER_3270_DATA;
    std::uint8_t m_nResponseFlag = 0;
    std::uint16_t m_nSeqNumber = 0;
    Bytes m_Record;
};
