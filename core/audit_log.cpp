/*
 * Formats time-stamped lines and writes them to the descriptor in Wnd.hAuditFile under one
 * process-wide lock. OpenAuditFile replaces the descriptor and writes the header, WriteAuditLog
 * adds lines through WriteLineLocked, and CloseAuditFile adds a last line before closing. Text is
 * formatted before the lock is taken, so the lock covers file work only. WriteAuditLog drops its
 * text before InitAuditLock and after DeleteAuditLock; those two only switch a flag and leave the
 * mutex alone.
 */
#include "core/audit_log.h"

#include "core/file_names.h"
#include "core/system_version.h"
#include "core/version_info.h"
#include "core/wnd_data.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/string_table.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string szAuditFileName = "orvane.dbg";

namespace {

constexpr size_t kLineBuffer = 512;
constexpr size_t kNameChars = 15;

std::atomic<bool> g_bLockReady{false};

std::mutex& AuditLock()
{
    static auto* lock = new std::mutex; // outlives static destruction for late writers
    return *lock;
}

std::string FormatLine(const std::string& text)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    ::localtime_r(&now.tv_sec, &local);
    char prefix[64];
    int n = std::snprintf(prefix, sizeof prefix, "%.2d:%.2d:%.2d.%.3d: (%u) ", local.tm_hour,
                          local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000),
                          static_cast<unsigned>(::gettid()));
    std::string line(prefix, static_cast<size_t>(n));
    // Keeps the line with its CR LF within 511 bytes. The prefix "12:34:56.789: (4321) " has 21
    // characters, which leaves 488 for the text; anything longer is cut.
    const size_t room = kLineBuffer - 1 - 2 - line.size();
    line.append(text, 0, room);
    line += "\r\n";
    return line;
}

// Writes one line at the file position, wrapping past the limit. Caller holds the lock.
void WriteLineLocked(const std::string& line)
{
    const int fd = Wnd.hAuditFile;
    if (fd == kNoFile)
        return;
    off_t pos = ::lseek(fd, 0, SEEK_CUR);
    // The position is tested before the write, so the line that crosses the limit stays whole.
    // With a limit of 1000, a line starting at 1000 is still appended and one starting at 1001
    // goes to offset 0.
    if (pos >= 0 && Wnd.nAuditFileMax != 0 && static_cast<std::uint64_t>(pos) > Wnd.nAuditFileMax)
        ::lseek(fd, 0, SEEK_SET);
    WriteAllBytes(fd, line);
}

std::string NameString(unsigned id)
{
    return LoadResString(id, kNameChars).value_or("");
}

std::string DateLine()
{
    time_t t = ::time(nullptr);
    tm local {};
    ::localtime_r(&t, &local);
    char buf[128];
    // Day and month names have consecutive string ids: Sunday is 10019 and Saturday 10025, January
    // is 10026 and December 10037. A missing string leaves its place empty.
    std::snprintf(buf, sizeof buf, "%s %s %d %.2d:%.2d:%.2d %d",
                  NameString(10019 + static_cast<unsigned>(local.tm_wday)).c_str(),
                  NameString(10026 + static_cast<unsigned>(local.tm_mon)).c_str(), local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return buf;
}

std::vector<std::string> EnvironmentTexts()
{
    std::vector<std::string> texts;
    if (Wnd.nOSType == kOsLinux) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "Linux %d.%d detected", nOsMajor, nOsMinor);
        texts.push_back(buf);
    }
    texts.push_back("Server version");
    if (Wnd.bPrinterInstance)
        texts.push_back("This session is an associated printer");
    return texts;
}

void CloseLocked()
{
    if (Wnd.hAuditFile != kNoFile)
        ::close(Wnd.hAuditFile);
    // Marks the file as closed, so a second close does nothing and later lines are dropped.
    Wnd.hAuditFile = kNoFile;
}

} // namespace

void InitAuditLock() { g_bLockReady = true; }

void DeleteAuditLock() { g_bLockReady = false; }

void OpenAuditFile(const std::string& name)
{
    if (!Wnd.bTrace)
        return;
    std::string header = "Orvane Audit File v" + szProductVersion + "\r\n\r\n" + DateLine() + "\r\n\r\n";
    for (const auto& text : EnvironmentTexts())
        header += FormatLine(text);
    const std::string dir = StateDir();
    std::lock_guard<std::mutex> guard(AuditLock());
    // The earlier file is closed first. If the new one cannot be created, later lines are dropped
    // instead of landing in the old file.
    CloseLocked();
    int fd = CreatePrivateFile(dir, name);
    if (fd < 0)
        return;
    Wnd.hAuditFile = fd;
    // Written under the same lock that publishes the descriptor, so no other line can come before
    // the header.
    WriteAllBytes(fd, header);
}

void CloseAuditFile()
{
    // Empty means that tracing is off: the file is then closed without a last line.
    const std::string closing = Wnd.bTrace ? FormatLine("---- FILE CLOSED ----") : std::string();
    std::lock_guard<std::mutex> guard(AuditLock());
    if (!closing.empty())
        WriteLineLocked(closing);
    CloseLocked();
}

void SetAuditFileName()
{
    std::string name = FileNamePart(Wnd.szSessionFile);
    // "pay.dcnf" loses five characters and becomes "pay". A name such as ".prof" counts as having
    // no extension and gives ".prof.dbg".
    name.resize(name.size() - FileExtension(name).size());
    szAuditFileName = name + ".dbg";
}

void ResetAuditFileName() { szAuditFileName = "orvane.dbg"; }

void WriteAuditLog(const std::string& text)
{
    if (!g_bLockReady)
        return;
    const std::string line = FormatLine(text);
    std::lock_guard<std::mutex> guard(AuditLock());
    WriteLineLocked(line);
}

// Each line takes the lock separately, so lines of other threads may fall between them, unlike in
// the header, which is written as one block.
void LogEnvironment()
{
    for (const auto& text : EnvironmentTexts())
        WriteAuditLog(text);
}
