/*
 * Prepares the global state a session runs on and gives tests the means to talk to that session
 * message by message. From builds a message as if it came from the client, Inject serializes and
 * delivers it and waits until it is handled, and Take fetches what the session sent in return.
 * OpenSscp has to run before Bind, which completes the LU-LU session. Wnd, PS, the hooks and the
 * peers are shared by the whole process, so SetUp resets them and TearDown takes out the sink,
 * hooks and peers again.
 */
#include "sna_fixture.h"

#include "host/session.h"

void SnaSessionTest::SetUp()
{
    ASSERT_TRUE(LoadSourceStringTable());
    Wnd = CWndData();
    Wnd.hHostUpdateMutex = CreateMutexHandle();
    Wnd.hPaintMutex = CreateMutexHandle();
    Wnd.nSessionType = 2;
    Wnd.nConnection = 0;
    Wnd.strProgramDir = std::string(ORVANE_BINARY_DIR) + "/bin/";
    SetText(Wnd.szLUName, "DISP1");
    SetUiSink(&sink);
    Peers() = HostPeers();
    SetDataStreamHooks(&hooks);
    SelectCodePage(CodePageFromCCSID(37));
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Resize(24, 80);
        PS.Clear(false);
    }
    std::filesystem::create_directories(dir.path() / "cfg/orvane");
    // The ini and the variable that leads to it have to be in place before Initialize. ClientIni
    // is called here and not in a constructor, so a derived fixture's override takes effect.
    dir.Write("cfg/orvane/snaclient.ini", ClientIni());
    ::setenv("XDG_CONFIG_HOME", (dir.path() / "cfg").c_str(), 1);
    sna = new CSnaSession;
    Session = sna;
    ASSERT_TRUE(sna->Initialize());
}

std::string SnaSessionTest::ClientIni() const
{
    return "[LU 1]\nName=DISP1\nLink=test\n[LU 2]\nName=PRT1\nType=printer\nLink=test\n[LU 3]\nName=DISP2\nLink=test\n";
}

void SnaSessionTest::TearDown()
{
    // The session goes first: it must give back its messages before they are counted, and it may
    // still use the sink, the hooks and the mutexes.
    DestroySession();
    EXPECT_EQ(FmiLiveMessages(), 0u) << "messages leaked";
    EXPECT_FALSE(sink.workerWaited) << "the client's thread waited for a box";
    SetUiSink(nullptr);
    SetDataStreamHooks(nullptr);
    Peers() = HostPeers();
    CloseMutexHandle(Wnd.hHostUpdateMutex);
    CloseMutexHandle(Wnd.hPaintMutex);
    ::unsetenv("XDG_CONFIG_HOME");
}

bool SnaSessionTest::Take(Sent& out, std::uint32_t ms)
{
    std::vector<std::uint8_t> buffer(FMI_HEADER_SIZE + FMI_MAX_ELEMENTS * FMI_ELEMENT_SIZE);
    std::size_t n = snatest_take_sent(buffer.data(), buffer.size(), ms);
    FmiMessage* m = n ? FmiDeserialize(buffer.data(), n) : nullptr;
    if (!m)
        return false;
    out = Sent();
    out.h = *m;
    out.h.first = nullptr;
    for (const FmiElement* e = m->first; e; e = e->next) {
        Bytes b;
        // The end index is inclusive, so an end below the start means an empty element; it is
        // still listed, which keeps elements in step with the message.
        if (e->endd >= e->startd)
            b.assign(e->data + e->startd, e->data + e->endd + 1);
        out.data.insert(out.data.end(), b.begin(), b.end());
        out.elements.push_back(b);
    }
    if (m->first) {
        // The whole data area is kept, including bytes before startd, because OpenSscp reads a
        // field from it by fixed offset.
        std::memcpy(out.first, m->first->data, FMI_ELEMENT_DATA);
        out.firstEnd = m->first->endd;
    }
    sepdburl(m);
    return true;
}

bool SnaSessionTest::NothingSent(std::uint32_t ms)
{
    Sent s;
    // A message that does arrive is taken off the queue and lost to a later Take.
    return !Take(s, ms);
}

FmiMessage* SnaSessionTest::From(std::uint8_t msgtype, std::uint8_t qualifier, std::uint8_t type, bool plu,
                                 std::size_t slot)
{
    FmiMessage* m = sepdbubl(0);
    m->msgtype = msgtype;
    m->qualifier = qualifier;
    m->type = type;
    m->srcl = snaclient::kClientLocality;
    m->srcp = snaclient::kClientPartner;
    m->srci = plu ? snaclient::PluIndex(slot) : snaclient::SscpIndex(slot);
    m->destl = 0;
    m->destp = FMI_EMULATOR_PARTNER;
    m->desti = 0x0100;
    return m;
}

void SnaSessionTest::Inject(FmiMessage* msg)
{
    std::vector<std::uint8_t> bytes(FMI_HEADER_SIZE + std::size_t(msg->nelem) * FMI_ELEMENT_SIZE);
    FmiSerialize(msg, bytes.data(), bytes.size());
    sepdburl(msg);
    ASSERT_EQ(snatest_inject(bytes.data(), bytes.size()), FMI_OK);
    ASSERT_EQ(snatest_wait_idle(5000), FMI_OK);
}

void SnaSessionTest::InjectData(const Bytes& ru, std::uint8_t flags, std::uint8_t qualifier)
{
    FmiMessage* m = From(FMI_DATA, qualifier, 0, qualifier == FMI_Q_LU_LU);
    m->flags = flags;
    PutData(m, ru);
    Inject(m);
}

void SnaSessionTest::OpenSscp(std::size_t slot)
{
    ASSERT_TRUE(ConnectSession());
    Sent open;
    ASSERT_TRUE(Take(open));
    ASSERT_EQ(open.h.msgtype, FMI_OPEN);
    FmiMessage* ok = From(FMI_OPEN, FMI_Q_RESPONSE_OK, FMI_T_SSCP, false, slot);
    ok->destl = open.h.srcl;
    ok->destp = open.h.srcp;
    ok->desti = open.h.srci;
    FmiElement* e = sbpibegt(ok);
    // The ten bytes at 11 to 20 of the request come back at 1 to 10 of the response.
    std::memcpy(e->data + 1, open.first + 11, 10);
    e->startd = 1;
    e->endd = 10;
    Inject(ok);
    FmiMessage* pu = From(FMI_STATUS_CONTROL, FMI_Q_SC_STATUS, 0, false, slot);
    pu->code = FMI_SS_PU;
    pu->subcode = FMI_SS_PUACT;
    Inject(pu);
    FmiMessage* lu = From(FMI_STATUS_CONTROL, FMI_Q_SC_STATUS, 0, false, slot);
    lu->code = FMI_SS_LUACT;
    Inject(lu);
}

void SnaSessionTest::Bind(std::uint8_t luType, std::uint16_t sendRu, bool chaining, bool brackets)
{
    FmiMessage* bind = From(FMI_OPEN, FMI_Q_REQUEST, FMI_T_PLU, true);
    FmiElement* e = sbpibegt(bind);
    e->startd = 0;
    e->endd = 26;
    e->data[0] = 0x31;
    e->data[14] = luType;
    Inject(bind);
    Sent answer;
    ASSERT_TRUE(Take(answer));
    // A refused BIND gets no confirm. The answer has been taken by then, so a later Take does not
    // see it.
    if (answer.h.qualifier != FMI_Q_RESPONSE_OK)
        return;
    FmiMessage* confirm = From(FMI_OPEN, FMI_Q_CONFIRM, FMI_T_PLU, true);
    e = sbpibegt(confirm);
    e->startd = 0;
    e->endd = FMI_CONFIRM_LENGTH - 1;
    e->data[FMI_CONFIRM_CHAINING] = chaining;
    e->data[FMI_CONFIRM_BRACKETS] = brackets;
    e->data[FMI_CONFIRM_BETWEEN_BRACKETS] = 1;
    FmiPut16(e->data + FMI_CONFIRM_SEND_RU, sendRu);
    FmiPut16(e->data + FMI_CONFIRM_RECV_RU, 256);
    e->data[FMI_CONFIRM_LU_TYPE] = luType;
    Inject(confirm);
}

std::string SnaSessionTest::Row(std::uint32_t row)
{
    MutexLock screen(Wnd.hPaintMutex);
    std::string text;
    // Row 1 of 80 columns covers 80 to 159; a row past the screen gives an empty text.
    for (std::uint32_t a = row * PS.m_nCols; a < (row + 1) * PS.m_nCols && a < PS.m_nSize; ++a) {
        unsigned char c = PS.m_pChars[a];
        text += PS.IsFieldAttribute(a) || c < 0x20 ? ' ' : char(c);
    }
    return text;
}

Bytes WriteText(const std::string& text)
{
    Bytes b = {0xF5, 0xC3, 0x11, 0x40, 0x40};
    for (char c : text) {
        std::uint8_t e = std::uint8_t(c);
        AsciiToEbcdic(&e, 1);
        b.push_back(e);
    }
    return b;
}

void PutData(FmiMessage* msg, const Bytes& data)
{
    // 600 bytes give elements of 256, 256 and 88, the last ending at index 100; empty data adds
    // none.
    for (std::size_t done = 0; done < data.size(); done += FMI_RU_PER_ELEMENT) {
        FmiElement* e = sbpibegt(msg);
        std::size_t n = std::min<std::size_t>(FMI_RU_PER_ELEMENT, data.size() - done);
        std::memcpy(e->data + FMI_RU_START, data.data() + done, n);
        e->startd = FMI_RU_START;
        e->endd = std::uint16_t(FMI_RU_START + n - 1);
    }
}
