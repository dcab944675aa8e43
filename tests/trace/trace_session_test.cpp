/*
 * Runs the session's own tracing from start to stop and examines the binary and text files it
 * leaves: their names, permissions, first records, and what happens when a file is locked, linked
 * or already there. The fixture installs the trace hooks on top of the session fixture and stops
 * any trace before taking them away. The largest test traces a logon against a fake host, shows
 * that the password is in neither file, then feeds the binary trace to a playback session and
 * compares its screens with the live ones.
 */
#include "tests/session/session_fixture.h"

#include "host/inbound_3270.h"
#include "host/session_trace_files.h"
#include "host/trace_format.h"
#include "host/trace_playback.h"
#include "platform/string_table.h"
#include "tests/host/screen_dump.h"
#include "tests/support/logon_screens.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fakehost;

namespace {

const Bytes kEor = Raw({0xFF, 0xEF});
const std::string kUser = "ALICE";
const std::string kPassword = "SECRET9";
constexpr std::uint8_t kAidPf3 = 0xF3;

Bytes LogonScreen() { return TwoFieldLogonScreen(); }

std::string Text(unsigned id) { return LoadResString(id).value_or("<missing " + std::to_string(id) + ">"); }

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes Record(std::uint32_t type, const Bytes& data)
{
    return TraceRecordBytes(type, data.data(), data.size());
}

// Spelled out byte by byte and not taken from kTraceVersionText, so a change to that constant
// fails here.
const Bytes kVersion = Record(TRACE_VERSION, Raw({'O', 'r', 'v', 'a', 'n', 'e', ' ', 'v', '1', '.', '0', ' ', 'T', 'r',
                                                  'a', 'c', 'e', ' ', 'F', 'i', 'l', 'e', '.'}));
const Bytes kTn3270Connection = Record(TRACE_CONNECTION, Raw({1, 0, 0, 0}));

int SocketCount()
{
    int n = 0;
    // Linux lists each open descriptor here as a link, and a socket's link text starts with
    // "socket:". The descriptor of this listing is in it too, but links to a directory and is not
    // counted.
    DIR* d = ::opendir("/proc/self/fd");
    while (dirent* e = ::readdir(d)) {
        char link[64] = {};
        std::string path = std::string("/proc/self/fd/") + e->d_name;
        // readlink adds no terminating zero; the cleared array and the size less one supply it. A
        // cut-off path does no harm, as only the prefix is compared.
        if (::readlink(path.c_str(), link, sizeof link - 1) > 0 && std::string(link).rfind("socket:", 0) == 0)
            ++n;
    }
    ::closedir(d);
    return n;
}

unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    // A file that cannot be examined gives 0, which fails the comparisons with 0600 and 0700.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The bytes of the text trace's dump lines, block by block, read back from their hex.
Bytes HexBytesOf(const std::string& text)
{
    Bytes out;
    // A dump line is known by a slash right after CRLF, and its hex part runs to the next slash,
    // so slashes in the display column are not taken for a start. From "/C1 C2/;" come C1 and C2.
    // Joining the lines matters because a password split over two of them would escape a search of
    // the text.
    for (std::size_t at = 0; (at = text.find("\r\n/", at)) != std::string::npos;) {
        at += 3;
        const std::size_t end = text.find('/', at);
        for (std::size_t i = at; i + 1 < end; ++i)
            if (std::isxdigit(static_cast<unsigned char>(text[i])) && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
                // Together with the loop's own step this passes both digits of the pair.
                ++i;
            }
    }
    return out;
}

class TraceTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        SetText(Wnd.szSessionTitle, "Prod.dcnf");
        InstallSessionTraces();
    }
    void TearDown() override
    {
        // Ends a trace that a failed assertion may have left running, while the hooks and the
        // session are still there.
        StopTrace();
        SetSessionTrace(nullptr);
        SessionTest::TearDown();
    }
    std::string StateFile(const std::string& name) const { return dir.File("orvane/" + name); }
    std::string Binary() const { return dir.Read("orvane/Prod.trc"); }
    std::string TextTrace() const { return dir.Read("orvane/TN_Prod.trc"); }

    // Puts ASCII straight into the screen buffer, as typing would leave it. The caller holds the
    // host update mutex, start is the field's first data position, and the text must fit in the
    // field.
    void TypeInto(std::uint32_t start, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            PS.m_pChars[start + i] = static_cast<std::uint8_t>(text[i]);
        // Without the modified flag, ReadModified would leave the field out of what it sends.
        PS.SetMDT(start);
    }
    // Presses an AID key on the screen as it is; the dump of the screen the key was pressed on.
    std::string PressAid(std::uint8_t aid)
    {
        // Held over both the dump and the key press, so that no host data can change the screen in
        // between. The paint mutex is taken inside it, in Screen.
        MutexLock hostUpdate(Wnd.hHostUpdateMutex);
        std::string dump = Screen();
        PS.ReadModified(aid, false);
        return dump;
    }
    std::string Screen()
    {
        MutexLock screen(Wnd.hPaintMutex);
        return test::Dump(PS);
    }
};

TEST_F(TraceTest, NamesComeFromTheSessionTitle)
{
    struct Case {
        const char* title;
        std::int32_t sessionType;
        const char* binary;
        const char* text;
    };
    // The ending is removed according to the session type: type 1 loses .pcnf but type 3 keeps
    // .cnf, giving Print.cnf.trc. An empty title falls back to orvane for the binary name only.
    const Case cases[] = {{"Prod.dcnf", 2, "Prod.trc", "TN_Prod.trc"}, {"Old.cnf", 2, "Old.trc", "TN_Old.trc"},
                          {"Print.pcnf", 1, "Print.trc", "TN_Print.trc"}, {"Print.cnf", 3, "Print.cnf.trc", "TN_Print.cnf.trc"},
                          {"", 2, "orvane.trc", "TN_.trc"}};
    for (const Case& c : cases) {
        SetText(Wnd.szSessionTitle, c.title);
        Wnd.nSessionType = c.sessionType;
        EXPECT_EQ(BinaryTraceFileName(), c.binary) << c.title;
        EXPECT_EQ(TextTraceFileName(), c.text) << c.title;
    }
}

TEST_F(TraceTest, NotConnectedTheTraceHoldsVersionAndConnectionOnly)
{
    StartTrace();
    EXPECT_EQ(Binary(), Str(Cat({kVersion, kTn3270Connection})));
    const std::string text = TextTrace();
    EXPECT_EQ(text.rfind("Orvane TN Trace File v", 0), 0u);
    // 81 is the 79 dashes of the rule and its CRLF, so nothing follows the file header yet.
    EXPECT_EQ(text.substr(text.size() - 81), std::string(79, '-') + "\r\n");
    EXPECT_EQ(ModeOf(StateFile("Prod.trc")), 0600u);
    EXPECT_EQ(ModeOf(StateFile("TN_Prod.trc")), 0600u);
    EXPECT_EQ(ModeOf(dir.File("orvane")), 0700u);
    EXPECT_TRUE(Wnd.bTrace);
    EXPECT_TRUE(sink.Boxes().empty());
}

TEST_F(TraceTest, ConnectedTheSessionInformationAndGeometryFollow)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat({LogonScreen(), kEor})).Hold();
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    // The trace starts only after the first screen has arrived. Started earlier, it would also
    // hold received records and the exact comparison would fail.
    ASSERT_TRUE(screens.WaitFor(1));
    StartTrace();
    // The record always has 42 bytes, the model name filled up with zeros.
    Bytes model(42, 0);
    std::memcpy(model.data(), Wnd.szModelName, std::strlen(Wnd.szModelName));
    const Bytes geometry = Raw({0, 0, 0, 0, 24, 0, 0, 0, 80, 0, 0, 0, 24, 0, 0, 0, 80, 0, 0, 0});
    EXPECT_EQ(Binary(), Str(Cat({kVersion, kTn3270Connection, Record(TRACE_SESSION_INFO, model),
                                 Record(TRACE_GEOMETRY, geometry)})));
    host.Release();
}

TEST_F(TraceTest, AFileAnotherWriterHoldsIsLeftAloneAndTheTraceIsOff)
{
    // Starting and stopping once creates the folder and the file that the other writer then opens.
    StartTrace();
    StopTrace();
    const std::string path = StateFile("Prod.trc");
    int other = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::write(other, "held", 4), 4);
    // flock belongs to the open file and not to the process, so this descriptor keeps the trace
    // out even within one process.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_FALSE(OpenTraceFile());
    // These bytes survive only if the trace takes the lock before it empties the file.
    EXPECT_EQ(dir.Read("orvane/Prod.trc").substr(0, 4), "held");
    EXPECT_FALSE(Wnd.bBinaryTrace);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find(path), std::string::npos);
    ::close(other);
}

TEST_F(TraceTest, ALinkInPlaceOfTheTraceIsNotFollowed)
{
    StartTrace();
    StopTrace();
    const std::string victim = dir.Write("victim", "keep");
    ::unlink(StateFile("Prod.trc").c_str());
    ASSERT_EQ(::symlink(victim.c_str(), StateFile("Prod.trc").c_str()), 0);
    // Opening must fail on the link itself; following it would overwrite the victim file.
    EXPECT_FALSE(OpenTraceFile());
    EXPECT_EQ(dir.Read("victim"), "keep");
}

TEST_F(TraceTest, AnExistingFileIsMadePrivate)
{
    ::mkdir(dir.File("orvane").c_str(), 0755);
    dir.Write("orvane/Prod.trc", "old contents");
    ::chmod(StateFile("Prod.trc").c_str(), 0644);
    // A mode given when opening applies only to a newly created file, so the folder's 0755 and the
    // file's 0644 have to be changed explicitly.
    ASSERT_TRUE(OpenTraceFile());
    EXPECT_EQ(ModeOf(StateFile("Prod.trc")), 0600u);
    EXPECT_EQ(ModeOf(dir.File("orvane")), 0700u);
    EXPECT_EQ(Binary(), Str(Cat({kVersion, kTn3270Connection})));
}

TEST_F(TraceTest, TraceCommandStartsAndStopsAndMarksTheConfigurationModified)
{
    Wnd.bTrace = 0;
    TraceCommand();
    EXPECT_TRUE(Wnd.bBinaryTrace && Wnd.bTextTrace && Wnd.bTrace);
    EXPECT_TRUE(Wnd.bModified);
    // Cleared so that the last check shows that stopping sets the flag too.
    Wnd.bModified = 0;
    TraceCommand();
    EXPECT_FALSE(Wnd.bBinaryTrace || Wnd.bTextTrace || Wnd.bTrace);
    EXPECT_EQ(Wnd.hBinaryTraceFile, kNoFile);
    EXPECT_EQ(Wnd.hTextTraceFile, kNoFile);
    EXPECT_TRUE(Wnd.bModified);
}

struct TracedCase {
    const char* name;
    bool tn3270e;
};

class TracedLogon : public TraceTest, public ::testing::WithParamInterface<TracedCase> {};

// A logon traced from before the connection, with the password in a non-display field, then
// the trace played back as a session.
TEST_P(TracedLogon, KeepsThePasswordOutAndPlaysBackTheSameScreens)
{
    const bool tn3270e = GetParam().tn3270e;
    Wnd.bTN3270E = tn3270e;
    Wnd.bResponses = 1;
    FakeTn3270Host host;
    // The five-byte TN3270E header in front of each host record; a plain connection has none.
    const Bytes header = tn3270e ? Raw({0, 0, 0, 0, 1}) : Bytes{};
    if (tn3270e)
        Tn3270eNegotiation(host, "IBM-3278-2-E", "LU01", Raw({0, 1, 2, 3, 4}), Raw({0, 2}));
    else
        PlainNegotiation(host, "IBM-3278-2");
    // The host sends the logon screen, waits for Enter, answers with the welcome screen, waits for
    // PF3 and then stays connected until Release.
    host.Send(Cat({header, LogonScreen(), kEor})).ReadRecords(1).Send(Cat({header, WelcomeScreen(), kEor})).ReadRecords(1).Hold();
    host.Start();

    // Tracing starts before the connection so that the negotiation is in the file; playback learns
    // the mode from it.
    StartTrace();
    ASSERT_TRUE(Connect(host.Port()));
    ASSERT_TRUE(screens.WaitFor(1));
    // Taken before anything is typed, since playback shows only what the host sent and never the
    // user's input.
    std::vector<std::string> live = {Screen()}; // the host's screens, as each AID finds them
    {
        MutexLock hostUpdate(Wnd.hHostUpdateMutex);
        TypeInto(kUserField + 1, kUser);
        TypeInto(kPasswordField + 1, kPassword);
        // Leaves the cursor behind the last password character, where typing would have left it.
        PS.m_nCursor = kPasswordField + 1 + kPassword.size();
    }
    PressAid(AID_ENTER);
    ASSERT_TRUE(screens.WaitFor(2));
    live.push_back(PressAid(kAidPf3));
    // The host reads on its own, so its records may be examined only when both have arrived.
    ASSERT_TRUE(WaitUntil([&] { return host.Records().size() == 2; }));
    const Bytes password = Ebcdic(kPassword), user = Ebcdic(kUser);
    const Bytes enter = host.Records()[0];
    // Shows that the password really went out, so that its absence from the trace means something.
    ASSERT_NE(std::search(enter.begin(), enter.end(), password.begin(), password.end()), enter.end())
        << "the host gets the password";
    host.Release();
    EXPECT_TRUE(DisconnectSession(true));
    StopTrace();

    const std::string binary = Binary(), text = TextTrace();
    // The password is looked for as EBCDIC and ASCII in the binary file, and as hex and display
    // text in the other. Finding the user name in each shows that the typed data was traced at
    // all.
    EXPECT_EQ(binary.find(Str(password)), std::string::npos);
    EXPECT_EQ(binary.find(kPassword), std::string::npos);
    EXPECT_NE(binary.find(Str(user)), std::string::npos);
    const Bytes dumped = HexBytesOf(text);
    EXPECT_EQ(std::search(dumped.begin(), dumped.end(), password.begin(), password.end()), dumped.end());
    EXPECT_NE(std::search(dumped.begin(), dumped.end(), user.begin(), user.end()), dumped.end());
    // The hex of "SECR", the first four letters of the password.
    EXPECT_EQ(text.find("E2 C5 C3 D9"), std::string::npos);
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    EXPECT_NE(text.find(kUser), std::string::npos);
    EXPECT_NE(text.find("SEND"), std::string::npos);
    EXPECT_EQ(ModeOf(StateFile("Prod.trc")), 0600u);
    EXPECT_EQ(ModeOf(StateFile("TN_Prod.trc")), 0600u);

    // Playback, with the session file's TN3270E switch the other way round.
    DestroySession();
    {
        // Clears away the live welcome screen, which would otherwise be taken for the first one
        // played.
        MutexLock screen(Wnd.hPaintMutex);
        PS.Resize(24, 80);
        PS.Clear(false);
    }
    // The mode must come from the traced negotiation; a playback that used this switch would read
    // the TN3270E headers wrongly.
    Wnd.bTN3270E = !tn3270e;
    Wnd.nConnection = 2;
    SetText(Wnd.szTraceFileName, StateFile("Prod.trc"));
    // Counted before the playback session exists, so that any socket it opens raises the number.
    const int sockets = SocketCount();
    Session = Peers().CreateTracePlayback();
    ASSERT_TRUE(ConnectSession());
    EXPECT_EQ(Session->GetStatusText(), Text(10921) + "Press any AID key to step into the trace file");
    std::vector<std::string> played;
    const std::string blank = Screen();
    // The limit of 100 makes a playback that never reaches its end fail below and not hang.
    for (int step = 0; step < 100 && Session->GetStatusText() != Text(10919); ++step) {
        // The dump shows the screen before the step, so each pass collects the result of the one
        // before, and the step that meets the end collects the last screen. Blank and repeated
        // dumps are dropped, because a step need not change the screen.
        const std::string dump = PressAid(AID_ENTER);
        if (dump != blank && (played.empty() || played.back() != dump))
            played.push_back(dump);
        EXPECT_EQ(Wnd.nKeyboardLock, 0);
        EXPECT_EQ(SocketCount(), sockets) << "playback opens no socket";
    }
    EXPECT_EQ(Session->GetStatusText(), Text(10919));
    // the screens shown before each traced AID, then the last screen
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[0], live[0]);
    EXPECT_EQ(played[1], live[1]);
    EXPECT_EQ(played.size(), 2u);
    // Playback also runs the code that answers the host, and the log must show no attempt that
    // failed.
    EXPECT_EQ(dir.Read("orvane/session-test.dbg").find("Failed to send"), std::string::npos);
    EXPECT_TRUE(sink.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, TracedLogon, ::testing::Values(TracedCase{"Plain", false}, TracedCase{"Tn3270e", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
