/*
 * Exercises the audit log through real files: its header and line format, file permissions,
 * wrapping at a size limit, use from several threads and the choice of file name. A test sets
 * fields of the global Wnd, opens a log, writes lines, and reads the file back from the fixture's
 * temporary folder. Opening reads the tracing flag and writes the header, so those fields must be
 * set first. Some tests read the log while it is still open and so rely on written lines being
 * visible at once.
 */
#include "audit_log_fixture.h"

#include "core/system_version.h"
#include "platform/paths.h"
#include "platform/text_lines.h"

#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The start of a log line: time with milliseconds, then the thread id in parentheses, as in
// "09:15:02.041: (4711) ".
const std::string kLine = R"(\d\d:\d\d:\d\d\.\d{3}: \(\d+\) )";

// Permission bits of a file or folder, or 0 if it cannot be examined. The tests use 0 as the sign
// that nothing was created. Links are followed, so a link to a missing file also gives 0.
unsigned Mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

using AuditLog = TracingTest;

TEST_F(AuditLog, WritesHeaderLinesAndClosingLine)
{
    // Set before the log is opened, because the header reports the system version and whether this
    // session is an associated printer.
    Wnd.nOSType = kOsLinux;
    nOsMajor = 6;
    nOsMinor = 1;
    Wnd.bPrinterInstance = 1;
    OpenAuditFile("orvane.dbg");
    WriteAuditLog("hello world");
    CloseAuditFile();

    const std::string log = ReadLog();
    const std::regex header(
        "Orvane Audit File v9\\.8\\.7\r\n\r\n"
        "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday) "
        "(January|February|March|April|May|June|July|August|September|October|November|December) "
        "\\d{1,2} \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n\r\n" +
        kLine + "Linux 6\\.1 detected\r\n" + kLine + "Server version\r\n" + kLine +
        "This session is an associated printer\r\n" + kLine + "hello world\r\n" + kLine +
        "---- FILE CLOSED ----\r\n");
    // The pattern has to cover the whole file, so an extra line or a missing carriage return fails
    // as well.
    EXPECT_TRUE(std::regex_match(log, header)) << log;
    EXPECT_NE(log.find("(" + std::to_string(::gettid()) + ") hello world"), std::string::npos);
    EXPECT_EQ(Mode(LogPath()), 0600u);
    EXPECT_EQ(Mode((m_dir.path() / "state" / "orvane").string()), 0700u);
}

TEST_F(AuditLog, ALinkPlantedAtTheLogPathIsNotFollowed)
{
    const std::string victim = m_dir.Write("victim.txt", "keep me");
    // The folder is made in advance so that the link can be in place before the log is first
    // opened.
    ASSERT_TRUE(CreateFolderPath((m_dir.path() / "state" / "orvane").string(), 0700));
    // Covers a link to an existing file, which must stay unchanged, and a link to a missing one,
    // which must not be created through the link.
    for (const std::string& target : {victim, m_dir.File("made-by-the-link.txt")}) {
        ::unlink(LogPath().c_str());
        ASSERT_EQ(::symlink(target.c_str(), LogPath().c_str()), 0);
        OpenAuditFile("orvane.dbg");
        WriteAuditLog("secret");
        EXPECT_EQ(Wnd.hAuditFile, kNoFile) << target;
        CloseAuditFile();
    }
    EXPECT_EQ(m_dir.Read("victim.txt"), "keep me");
    EXPECT_EQ(Mode(victim), 0644u);
    EXPECT_EQ(Mode(m_dir.File("made-by-the-link.txt")), 0u);
}

TEST_F(AuditLog, AStateFolderOthersMayEnterIsMadePrivateAndOneNotOursIsRefused)
{
    const std::string folder = (m_dir.path() / "state" / "orvane").string();
    ASSERT_TRUE(CreateFolderPath(folder, 0755));
    // Sets the mode again after creation, since the process umask may have removed bits from the
    // one asked for.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    OpenAuditFile("orvane.dbg");
    EXPECT_NE(Wnd.hAuditFile, kNoFile);
    CloseAuditFile();
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(LogPath()), 0600u);

    // The first half runs for any user. The rest gives the folder away with chown, which an
    // ordinary user may not do.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give the folder to another user";
    ::unlink(LogPath().c_str());
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    OpenAuditFile("orvane.dbg");
    EXPECT_EQ(Wnd.hAuditFile, kNoFile);
    // The wide mode must remain: permissions are tightened only on a folder that belongs to the
    // current user, and no log is created in this one.
    EXPECT_EQ(Mode(folder), 0777u); // not ours: left alone
    EXPECT_EQ(Mode(LogPath()), 0u);
    ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
}

TEST_F(AuditLog, NothingIsCreatedWithoutTracing)
{
    Wnd.bTrace = 0;
    OpenAuditFile("orvane.dbg");
    WriteAuditLog("hidden");
    EXPECT_EQ(Wnd.hAuditFile, kNoFile);
    EXPECT_EQ(Mode(LogPath()), 0u);
}

TEST_F(AuditLog, ReopeningReplacesTheFile)
{
    OpenAuditFile("orvane.dbg");
    WriteAuditLog("first run");
    // Opened again without a close in between, so opening must deal with a log that is already
    // open and start the file afresh.
    OpenAuditFile("orvane.dbg");
    WriteAuditLog("second run");
    CloseAuditFile();
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("first run"), std::string::npos);
    EXPECT_NE(log.find("second run"), std::string::npos);
}

TEST_F(AuditLog, LongLineIsCutAndKeepsItsLineEnd)
{
    OpenAuditFile("orvane.dbg");
    WriteAuditLog(std::string(2000, 'x'));
    CloseAuditFile();
    auto lines = SplitLines(ReadLog());
    auto it = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.find("xxx") != std::string::npos; });
    ASSERT_NE(it, lines.end());
    // The limit of 511 includes the carriage return and line feed that SplitLines removed, hence
    // the 2. With a five-digit thread id the prefix takes 22 characters, which leaves 487 of the
    // 2000 x's.
    EXPECT_EQ(it->size() + 2, 511u);
    EXPECT_TRUE(std::regex_match(*it, std::regex(kLine + "x+")));
}

// A size limit and the number of lines to write under it; a limit of 0 means the file never wraps.
struct WrapCase {
    std::uint32_t max;
    int lines;
};

// Replays the wrap rule on the known line lengths and compares the file with it.
TEST_F(AuditLog, WrapsToTheStartPastTheLimit)
{
    // With a five-digit thread id a line takes 115 bytes, so 300 lines pass the 2000 limit many
    // times, and 11000 lines make about 1.26 million bytes, enough to pass 1024000 once.
    const WrapCase cases[] = {{0, 300}, {2000, 300}, {1024000, 11000}};
    for (const auto& c : cases) {
        Wnd.nAuditFileMax = c.max;
        OpenAuditFile("wrap.dbg");
        // The header counts towards the limit, so the replay starts at its length and not at zero.
        size_t pos = ReadLog("wrap.dbg").size();
        size_t size = pos;
        int lastAtStart = -1;
        for (int i = 0; i < c.lines; ++i) {
            // Starting at 100000 keeps the number at six digits, so every line has the same length
            // and an overwritten line is replaced exactly.
            const std::string text = "line " + std::to_string(100000 + i) + std::string(80, '.');
            WriteAuditLog(text);
            const size_t len = std::string("00:00:00.000: (") .size() + std::to_string(::gettid()).size() + 2 +
                               text.size() + 2;
            // The position is tested before the write and must be greater than the limit, so a
            // line may still run past it. At 1990 with a limit of 2000, a 115-byte line goes to
            // 2105 and the next one starts at 0.
            if (c.max != 0 && pos > c.max) {
                pos = 0;
                lastAtStart = i;
            }
            pos += len;
            // Wrapping overwrites old lines without shortening the file, so its size is the
            // furthest position reached. The log stays open for the comparison, as a closing line
            // would change the size.
            size = std::max(size, pos);
        }
        const std::string log = ReadLog("wrap.dbg");
        EXPECT_EQ(log.size(), size) << c.max;
        if (c.max == 0) {
            EXPECT_EQ(log.rfind("Orvane Audit File v", 0), 0u);
            continue;
        }
        ASSERT_GE(lastAtStart, 0) << c.max;
        // The first line must be the last one the replay placed at position 0, with the header
        // overwritten.
        const std::string atStart = SplitLines(log).front();
        EXPECT_TRUE(std::regex_match(atStart, std::regex(kLine + "line " + std::to_string(100000 + lastAtStart) + "\\.+")))
            << atStart;
    }
}

TEST_F(AuditLog, LinesFromManyThreadsStayWhole)
{
    OpenAuditFile("threads.dbg");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Each thread has its own number, so a mixed-up line breaks the pattern and a lost one
            // lowers the count below 4 times 500.
            for (int i = 0; i < 500; ++i)
                WriteAuditLog("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& t : threads)
        t.join();
    CloseAuditFile();
    int count = 0;
    const std::regex line(kLine + "thread \\d line \\d+");
    for (const auto& l : SplitLines(ReadLog("threads.dbg")))
        if (l.find("thread ") != std::string::npos) {
            EXPECT_TRUE(std::regex_match(l, line)) << l;
            ++count;
        }
    EXPECT_EQ(count, 2000);
}

TEST_F(AuditLog, FileNameFollowsTheSessionFile)
{
    // Only the last extension of the file name is replaced: "old.session.cnf" keeps "old.session",
    // and the dot in the folder "dotted.dir" is not taken for an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/udo/Host A.dcnf", "Host A.dbg"},
        {"relative/printer.pcnf", "printer.dbg"},
        {"/srv/dotted.dir/plain", "plain.dbg"},
        {"old.session.cnf", "old.session.dbg"},
    };
    for (const auto& [file, expected] : cases) {
        SetText(Wnd.szSessionFile, file);
        SetAuditFileName();
        EXPECT_EQ(szAuditFileName, expected) << file;
    }
    ResetAuditFileName();
    EXPECT_EQ(szAuditFileName, "orvane.dbg");
}

TEST_F(AuditLog, EnvironmentLinesOnRequest)
{
    Wnd.nOSType = kOsLinux;
    nOsMajor = 5;
    nOsMinor = 10;
    OpenAuditFile("orvane.dbg");
    // Marks where the header ends, so that the search below cannot find the same version lines
    // there.
    const size_t header = ReadLog().size();
    LogEnvironment();
    CloseAuditFile();
    const std::string added = ReadLog().substr(header);
    EXPECT_TRUE(std::regex_search(added, std::regex(kLine + "Linux 5\\.10 detected\r\n" + kLine + "Server version\r\n")))
        << added;
    EXPECT_EQ(added.find("associated printer"), std::string::npos);
}

TEST_F(AuditLog, DeletedLockDropsLines)
{
    OpenAuditFile("orvane.dbg");
    DeleteAuditLock();
    WriteAuditLog("after the lock was deleted");
    // The lock is made again before closing, because closing writes a line of its own.
    InitAuditLock();
    CloseAuditFile();
    EXPECT_EQ(ReadLog().find("after the lock"), std::string::npos);
}

} // namespace
