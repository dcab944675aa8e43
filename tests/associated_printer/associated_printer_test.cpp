// The display's side of its associated printer: the child is started with an argument list,
// only our own child's control socket gets the messages, and a child that never listens
// ends with the display.
#include "printer/associated_printer.h"
#include "printer/printer_control.h"
#include "printer/printer_tray_tip.h"

#include "core/wnd_data.h"
#include "platform/runtime_socket.h"
#include "terminal/messages.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/timer_ui_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Signal 0 delivers nothing and just tests whether the process exists. A child that has ended but
// was not yet reaped still counts as alive.
bool Alive(pid_t pid) { return ::kill(pid, 0) == 0; }

// The child runs in a process of its own and cannot wake the test, so the condition is polled
// every 10 ms. It is tested before the deadline is, and false means that the limit passed.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 10000ms)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class AssociatedPrinterTest : public ::testing::Test {
protected:
    // The child inherits the runtime folder and the log name through the environment, so both must
    // be set before a test calls Start.
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        SetUiSink(&sink);
        ::setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
        ::setenv("FAKE_PRINTER_LOG", dir.File("child.log").c_str(), 1);
        ::unsetenv("FAKE_PRINTER_SILENT");
        Wnd.nSessionType = 2;
        Wnd.bAssociatedPrinterDefined = 1;
        Wnd.hWndAssocPrinter = nullptr;
    }
    // Wnd and the sink pointer outlive the test while the sink itself is a member of it, so the
    // pointer is withdrawn and the fields are reset for the next test.
    void TearDown() override
    {
        SetUiSink(nullptr);
        Wnd.hWndAssocPrinter = nullptr;
        Wnd.bAssociatedPrinterDefined = 0;
        Wnd.szAssociatedPrinter[0] = '\0';
        ::unsetenv("FAKE_PRINTER_SILENT");
    }
    // Start takes no path: the session file is handed over through Wnd.szAssociatedPrinter.
    std::string SessionFile(const std::string& name, const std::string& type)
    {
        const std::string path = dir.Write(name, "[Connection]\r\nSessionType=" + type + "\r\n");
        SetText(Wnd.szAssociatedPrinter, path);
        return path;
    }
    std::string ChildLog() { return dir.Read("child.log"); }

    TempDir dir;
    TimerUiSink sink;
};

TEST_F(AssociatedPrinterTest, AFileThatIsNoPrinterSessionStartsNothing)
{
    const std::string path = SessionFile("display.dcnf", "Display");
    CAssociatedPrinter printer(FAKE_PRINTER_INSTANCE);
    printer.Start();
    EXPECT_EQ(printer.ChildPid(), 0);
    EXPECT_EQ(Wnd.hWndAssocPrinter, nullptr);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].find(path), std::string::npos) << sink.Boxes()[0];
    // A child started by mistake would need a moment to write its log; without the pause an empty
    // log would prove little.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ChildLog(), "");
}

TEST_F(AssociatedPrinterTest, TheChildGetsItsArgumentsAndTheMessagesInOrderAndEndsOnClose)
{
    // The space, semicolon and $(x) would be split or expanded by a shell, so the unchanged name
    // in the log shows that none took part. The type in capitals must be accepted too.
    const std::string path = SessionFile("my printer;$(x).pcnf", "PRINTER");
    CAssociatedPrinter printer(FAKE_PRINTER_INSTANCE);
    printer.Start(); // queued before the child listens: still delivered
    printer.Notify(WMU_ASSOCPRINTERCONNECT);
    printer.Notify(WMU_MACRO_STEP); // not a control message
    printer.Notify(WMU_ASSOCPRINTERDISCONNECT);
    printer.Notify(WMU_ASSOCPRINTERCLOSE);
    const pid_t child = printer.ChildPid();
    ASSERT_GT(child, 0);
    EXPECT_NE(Wnd.hWndAssocPrinter, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !Alive(child); })) << ChildLog();
    // The log holds the arguments first and then three messages in the order sent; WMU_MACRO_STEP
    // leaves no line.
    EXPECT_EQ(ChildLog(), "arg " + path + "\narg -printer\nmsg " + std::to_string(WMU_ASSOCPRINTERCONNECT) +
                              "\nmsg " + std::to_string(WMU_ASSOCPRINTERDISCONNECT) + "\nmsg " +
                              std::to_string(WMU_ASSOCPRINTERCLOSE) + "\n");
    // The socket's name is derived from the child's pid, and its file must be gone once the child
    // has ended.
    EXPECT_FALSE(std::filesystem::exists(dir.File("run/orvane/" + PrinterControlSocketName(child))));
}

TEST_F(AssociatedPrinterTest, ASocketOfAnotherProcessUnderTheChildsNameGetsNothing)
{
    SessionFile("p.pcnf", "Printer");
    ::setenv("FAKE_PRINTER_SILENT", "1", 1);
    pid_t child = 0;
    {
        CAssociatedPrinter printer(FAKE_PRINTER_INSTANCE);
        printer.Start();
        child = printer.ChildPid();
        ASSERT_GT(child, 0);
        // The test itself listens under the name that the silent child would have used. The name
        // matches, but the process behind the socket is not the child.
        const int impostor = ListenRuntimeSocket(PrinterControlSocketName(child));
        ASSERT_GE(impostor, 0);
        printer.Notify(WMU_ASSOCPRINTERCLOSE);
        pollfd pfd{impostor, POLLIN, 0};
        ASSERT_EQ(::poll(&pfd, 1, 5000), 1) << "the display tries the socket";
        const int conn = ::accept(impostor, nullptr, nullptr);
        ASSERT_GE(conn, 0);
        char byte = 0;
        // A result of 0 means that the other end closed the connection without sending a byte; any
        // message would give 1 here.
        EXPECT_EQ(::recv(conn, &byte, 1, 0), 0) << "refused at once, no message";
        ::close(conn);
        ::close(impostor);
        RemoveRuntimeSocket(PrinterControlSocketName(child));
    } // the display goes: its child never listened, so it is ended
    // The silent child sleeps in an endless loop and never ends by itself, so its end must come
    // from the printer object's destruction.
    EXPECT_TRUE(WaitFor([&] { return !Alive(child); }));
}

TEST(RuntimeSocket, FolderIs0700AndSocket0600)
{
    TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
    ::mkdir(dir.File("run").c_str(), 0700);
    ::mkdir(dir.File("run/orvane").c_str(), 0755); // a folder of ours that others may enter
    const int fd = ListenRuntimeSocket("s");
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("run/orvane").c_str(), &st), 0);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. The
    // folder was made 0755, so listening must have tightened it.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(dir.File("run/orvane/s").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const int client = ConnectRuntimeSocket("s");
    ASSERT_GE(client, 0);
    PeerCredentials peer;
    ASSERT_TRUE(ReadPeerCredentials(client, peer));
    // Both ends of the connection belong to this process, so the peer's pid is the test's own.
    EXPECT_EQ(peer.pid, ::getpid());
    EXPECT_TRUE(PeerIsOurUser(client));
    EXPECT_EQ(ConnectRuntimeSocket("../s"), -1);
    ::close(client);
    ::close(fd);
}

TEST(RuntimeSocket, ALinkInPlaceOfTheFolderIsRefused)
{
    TempDir dir;
    ::mkdir(dir.File("run").c_str(), 0700);
    ::mkdir(dir.File("elsewhere").c_str(), 0700);
    ::symlink(dir.File("elsewhere").c_str(), dir.File("run/orvane").c_str());
    ::setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
    // The link's target exists and has mode 0700, which leaves the link itself as the reason for
    // the refusal.
    EXPECT_EQ(RuntimeSocketDir(), "");
    EXPECT_EQ(ListenRuntimeSocket("s"), -1);
}

TEST(PrinterTrayTip, TipsByJobStateAndCutToTheField)
{
    ASSERT_TRUE(LoadSourceStringTable());
    struct Case {
        // State 9 lies outside 0 to 2 and must give the same tip and icon as idle.
        int state;
        std::string tip;
        unsigned icon;
    } cases[] = {{0, "Orvane Printer - idle", 148}, {1, "Orvane Printer - job ended", 146},
                 {2, "Orvane Printer - printing", 148}, {9, "Orvane Printer - idle", 148}};
    for (const Case& c : cases) {
        EXPECT_EQ(PrinterTrayTip(c.state), c.tip) << c.state;
        EXPECT_EQ(PrinterTrayIconId(c.state), c.icon) << c.state;
    }
    // The replacement texts test the two edges: 80 letters overflow the field and are cut to
    // kTrayTipMax, and the blanks after "done" are dropped.
    LoadStringTable("61335\t" + std::string(80, 'x') + "\n61336\tdone   \n");
    EXPECT_EQ(PrinterTrayTip(0).size(), kTrayTipMax);
    EXPECT_EQ(PrinterTrayTip(1), "Orvane Printer - done");
    // The string table is shared by the whole process, so the normal texts are loaded again for
    // later tests.
    ASSERT_TRUE(LoadSourceStringTable());
}

} // namespace
