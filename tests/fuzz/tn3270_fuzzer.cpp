// Feeds a host's byte stream to the TN3270/TN3270E receive path in chunks: negotiation,
// record framing, headers, BIND images, then the 3270 interpreter and the NVT emulator on
// the presentation space. Input: a settings byte, a chunk-size byte, then the stream.
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/nvt.h"
#include "host/presentation_space.h"
#include "host/tn3270_protocol.h"
#include "tests/support/recording_session.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckScreen()
{
    if (PS.m_nSize != PS.m_nRows * PS.m_nCols || PS.m_pChars.size() != PS.m_nSize ||
        PS.m_pAttrs.size() != PS.m_nSize || PS.m_nCursor >= PS.m_nSize)
        __builtin_trap();
}

// Every answer is framed as the send path frames it; every record and NVT text is shown.
class Receiver : public ITn3270Events {
public:
    explicit Receiver(test::FakeSession& session) : m_session(session) {}
    // The protocol takes the receiver in its constructor, so this link back can only be set
    // afterwards. OnRecord uses it without a null check, so it must be set before the first
    // Receive.
    CTn3270Protocol* protocol = nullptr;

    void OnWire(const Bytes& bytes) override { m_session.Send(bytes.data(), bytes.size()); }
    void OnRecord(const Tn3270Record& r) override
    {
        // The session gets the protocol's current state before the record is interpreted. The
        // response is built last, from the sense code the session holds once the record and any
        // pending read have been dealt with.
        m_session.m_nSessionState = protocol->SessionState();
        PS.Outbound_3270(r.data, r.length, false, false);
        PS.AnswerPendingRead();
        CheckScreen();
        Bytes rsp = protocol->BuildResponse(m_session.m_nSenseCode);
        m_session.Send(rsp.data(), rsp.size());
    }
    void OnNvtText(const std::uint8_t* data, std::size_t length) override
    {
        Outbound_ANSI(data, length);
        CheckScreen();
    }
    void OnEraseReset() override
    {
        PS.EraseReset(0);
        CheckScreen();
    }
    void OnSessionState(std::uint32_t state) override { m_session.m_nSessionState = state; }
    void OnStartAutoMacro() override {}
    void OnBindImage(const BindImage& bind) override
    {
        // A row or column count of zero makes the product zero and traps. The alternate sizes are
        // stored unchecked.
        if (bind.basicRows * bind.basicCols == 0)
            __builtin_trap();
        m_session.m_nBasicRowSize = bind.basicRows;
        m_session.m_nBasicColumnSize = bind.basicCols;
        m_session.m_nAlternateRowSize = bind.alternateRows;
        m_session.m_nAlternateColumnSize = bind.alternateCols;
    }
    void OnAlternateSize(std::uint32_t rows, std::uint32_t cols) override
    {
        m_session.m_nAlternateRowSize = rows;
        m_session.m_nAlternateColumnSize = cols;
    }
    void OnDeviceName(const std::string& name) override
    {
        if (name.size() > 8)
            __builtin_trap();
    }
    void OnDeviceTypeRejected(std::uint8_t) override {}
    void OnOptionRefused(std::uint8_t) override {}
    void OnLog(const std::string&) override {}

private:
    test::FakeSession& m_session;
};

// Bits 0 to 3 are switches, bits 4 and 5 pick the model and bit 6 the device name. For example,
// 0x51 turns on bTN3270E, selects Model 3 and asks for a device name.
Tn3270Settings SettingsOf(std::uint8_t flags)
{
    static const char* const models[4] = {"IBM 3270 Model 2 (24 x 80)", "IBM 3270 Model 3 (32 x 80)",
                                          "IBM 3270 Model 4 (43 x 80)", "IBM 3270 Model 5 (27 x 132)"};
    Tn3270Settings s;
    s.bTN3270E = flags & 0x01;
    s.bResponses = flags & 0x02;
    s.bPrinter = flags & 0x04;
    s.bConnectViaAssociate = flags & 0x08;
    s.modelName = models[(flags >> 4) & 3];
    // The literal is split because a hex escape would otherwise take in the digits after it. The
    // name is five bytes long and holds FF, the byte telnet reserves as IAC.
    s.deviceName = (flags & 0x40) ? "LU\xFF" "01" : "";
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    test::FakeSession session;
    session.keep = false;
    SetHostSession(&session);
    // Wnd and PS outlive the call, so each run sets its starting values again.
    Wnd.nSessionType = 2;
    Wnd.nConnection = 1;
    SelectCodePage(10013);
    PS.Resize(24, 80);
    ResetANSI();
    Receiver receiver(session);
    CTn3270Protocol protocol(receiver);
    receiver.protocol = &protocol;
    protocol.Reset(SettingsOf(data[0]));
    // A chunk byte of 0 would keep the loop below from advancing, so it means the whole stream in
    // one call. With size 12 and a chunk byte of 4, Receive gets 4, 4 and 2 bytes, from offsets 2,
    // 6 and 10.
    const std::size_t chunk = data[1] ? data[1] : size;
    for (std::size_t at = 2; at < size; at += chunk)
        if (!protocol.Receive(data + at, std::min(chunk, size - at)))
            break;
    // Framing runs even when Receive has stopped the loop early, with the frame state as it was
    // left. It may add bytes but not drop them, so a result shorter than the input traps.
    Bytes sent = CTn3270Protocol::FrameRecord(protocol.FrameState(), data, size);
    if (sent.size() < size)
        __builtin_trap();
    SetHostSession(nullptr);
    return 0;
}
