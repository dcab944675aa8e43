/*
 * Writes session traffic to a binary trace and, for TN3270 connections, a readable text trace. The
 * writer installed by InstallSessionTraces passes records to WriteTraceRecord, which takes g_lock
 * and lets WriteRecordLocked share them out to the open files. Handles and on-flags live in Wnd
 * and change under g_lock, together with g_bTracing, which lets the writer skip its work cheaply
 * when no file is open. The mutex is not recursive, so functions whose names end in Locked need it
 * held, and the others must be called without it.
 */
#include "host/session_trace_files.h"

#include "core/audit_log.h"
#include "core/file_names.h"
#include "core/message_box.h"
#include "core/session_file_host.h"
#include "core/trace_switch.h"
#include "core/version_info.h"
#include "core/wnd_data.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/trace_format.h"
#include "host/trace_masking.h"
#include "host/trace_playback.h"
#include "platform/file_io.h"
#include "platform/paths.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kTn3270 = 1;
constexpr int kDisplaySession = 2;

std::mutex g_lock;                   // every record, on every thread, and the files' opening
std::atomic<bool> g_bTracing{false}; // a trace file is open

bool TextTraceWanted() { return Wnd.nConnection == kTn3270; }

// Call with g_lock held after each change of a handle, or the writer goes on with a stale answer.
void NoteOpenFiles() { g_bTracing = Wnd.hBinaryTraceFile != kNoFile || Wnd.hTextTraceFile != kNoFile; }

// Takes a four-letter extension off for any session type, a three-letter one only for display
// sessions: "Payroll.sess" becomes "Payroll", while "Payroll.ses" is shortened only when
// nSessionType is 2. The size tests keep the unsigned subtraction from wrapping.
std::string TraceBaseName()
{
    std::string name = FileNamePart(Wnd.szSessionTitle);
    const std::size_t n = name.size();
    if (n >= 5 && name[n - 5] == '.')
        name.resize(n - 5);
    else if (Wnd.nSessionType == kDisplaySession && n >= 4 && name[n - 4] == '.')
        name.resize(n - 4);
    return name;
}

void LocalNow(std::tm& t, int& ms)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    ::localtime_r(&now.tv_sec, &t);
    // Whole milliseconds, cut and not rounded: 123456789 ns gives 123, so the range is 0 to 999.
    ms = static_cast<int>(now.tv_nsec / 1000000);
}

void WriteBytes(int fd, const std::string& bytes)
{
    if (fd != kNoFile)
        WriteAllBytes(fd, bytes);
}

// Caller holds g_lock.
void WriteRecordLocked(std::uint32_t type, const std::uint8_t* data, std::size_t length)
{
    // The text trace takes only sent and received data; the binary trace below takes every record
    // type.
    if ((type == TRACE_SEND || type == TRACE_RECV) && Wnd.bTextTrace && TextTraceWanted()) {
        std::tm t {};
        int ms = 0;
        LocalNow(t, ms);
        WriteBytes(Wnd.hTextTraceFile, TraceTextBlock(type == TRACE_SEND, t, ms, data, length));
    }
    if (Wnd.bBinaryTrace && Wnd.hBinaryTraceFile != kNoFile) {
        const auto record = TraceRecordBytes(type, data, length);
        WriteBytes(Wnd.hBinaryTraceFile, std::string(record.begin(), record.end()));
    }
}

// Also works on a handle that is already closed. Handle, flag and g_bTracing are brought up to
// date in one hold of the lock.
void CloseLocked(FileHandle& handle, std::uint8_t& on)
{
    if (handle != kNoFile)
        ::close(handle);
    handle = kNoFile;
    on = 0;
    NoteOpenFiles();
}

// Creates `name` in the state folder in place of the file `handle` had; box 10918 and
// false when it cannot be had.
bool CreateTrace(const std::string& name, FileHandle& handle, std::uint8_t& on)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        CloseLocked(handle, on); // our own lock on the old file would refuse the new one
    }
    // The file is created, and a failure box shown, without g_lock, so threads that write records
    // don't wait for the user. After a failure the trace stays off, as the old file was closed
    // above.
    int fd = CreateLockedPrivateFile(StateDir(), name);
    if (fd < 0) {
        MsgBoxFormat(MB_OK | MB_ICONINFORMATION, 10918, StateDir() + name);
        return false;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    handle = fd;
    on = 1;
    NoteOpenFiles();
    return true;
}

// The g_bTracing test is only a shortcut: a file may close between it and the write, so the
// handles are tested again under g_lock.
class CTraceWriter : public ISessionTrace {
public:
    void Sent(const std::uint8_t* data, std::size_t length) override
    {
        if (!g_bTracing)
            return;
        // Only sent data passes through MaskedForTrace; received data is recorded as it came.
        const auto masked = MaskedForTrace(data, length);
        WriteTraceRecord(TRACE_SEND, masked.data(), masked.size());
    }
    void Received(const std::uint8_t* data, std::size_t length) override
    {
        if (g_bTracing)
            WriteTraceRecord(TRACE_RECV, data, length);
    }
    void SessionInfo(const std::uint8_t* data, std::size_t length) override
    {
        if (g_bTracing)
            WriteTraceRecord(TRACE_SESSION_INFO, data, length);
    }
    void SessionState(CSession& session) override
    {
        if (!g_bTracing)
            return;
        session.TraceSessionInfo();
        if (session.m_nConnectionState == CS_CONNECTED)
            WriteTraceGeometry(session);
    }
};

CTraceWriter g_writer;

} // namespace

std::string BinaryTraceFileName()
{
    const std::string base = TraceBaseName();
    return (Wnd.szSessionTitle[0] == '\0' ? std::string("orvane") : base) + ".trc";
}

// The prefix keeps the text trace apart from the binary one in the same folder: "TN_Payroll.trc"
// beside "Payroll.trc".
std::string TextTraceFileName() { return "TN_" + TraceBaseName() + ".trc"; }

void WriteTraceRecord(std::uint32_t type, const std::uint8_t* data, std::size_t length)
{
    std::lock_guard<std::mutex> guard(g_lock);
    WriteRecordLocked(type, data, length);
}

void WriteTraceGeometry(const IHostSession& session)
{
    const TraceGeometry g{session.m_bAlternateSize, session.m_nBasicRowSize, session.m_nBasicColumnSize,
                          session.m_nAlternateRowSize, session.m_nAlternateColumnSize};
    const auto data = TraceGeometryData(g);
    WriteTraceRecord(TRACE_GEOMETRY, data.data(), data.size());
}

bool OpenTraceFile()
{
    const std::string name = BinaryTraceFileName();
    SetText(Wnd.szBinaryTraceName, StateDir() + name);
    if (!CreateTrace(name, Wnd.hBinaryTraceFile, Wnd.bBinaryTrace))
        return false;
    // A four-byte field with the type in its first byte: TN3270 gives 01 00 00 00.
    const std::uint8_t connection[4] = {static_cast<std::uint8_t>(Wnd.nConnection), 0, 0, 0};
    {
        // One hold of the lock for both records, so traffic from another thread can't come between
        // them.
        std::lock_guard<std::mutex> guard(g_lock);
        WriteRecordLocked(TRACE_VERSION, reinterpret_cast<const std::uint8_t*>(kTraceVersionText),
                          sizeof kTraceVersionText - 1);
        WriteRecordLocked(TRACE_CONNECTION, connection, sizeof connection);
    }
    // The lock has to be free again here, because WriteTraceGeometry takes it through
    // WriteTraceRecord. A trace started in mid-session thus still gets the session's details and
    // screen sizes.
    if (Session) {
        Session->TraceSessionInfo();
        if (Session->m_nConnectionState == CS_CONNECTED)
            WriteTraceGeometry(*Session);
    }
    return true;
}

// Doesn't check the connection type itself; ReopenTraces and StartTrace test TextTraceWanted
// first.
bool OpenTNTraceFile()
{
    const std::string name = TextTraceFileName();
    SetText(Wnd.szTextTraceName, StateDir() + name);
    if (!CreateTrace(name, Wnd.hTextTraceFile, Wnd.bTextTrace))
        return false;
    std::tm t {};
    int ms = 0;
    LocalNow(t, ms);
    std::lock_guard<std::mutex> guard(g_lock);
    WriteBytes(Wnd.hTextTraceFile, TraceTextHeader(szProductVersion, t));
    return true;
}

void CloseTraceFile()
{
    std::lock_guard<std::mutex> guard(g_lock);
    CloseLocked(Wnd.hBinaryTraceFile, Wnd.bBinaryTrace);
}

void CloseTNTraceFile()
{
    std::lock_guard<std::mutex> guard(g_lock);
    CloseLocked(Wnd.hTextTraceFile, Wnd.bTextTrace);
}

void ReopenTraces()
{
    // The flags are copied first because closing clears them. Reopening builds the file names anew
    // from the current title, and the text trace returns only if the new connection is TN3270.
    const bool binary = Wnd.bBinaryTrace, text = Wnd.bTextTrace;
    CloseTNTraceFile();
    CloseTraceFile();
    if (text && TextTraceWanted())
        OpenTNTraceFile();
    if (binary)
        OpenTraceFile();
}

void StartTrace()
{
    // A failure here doesn't stop the text trace or the audit trace from being started.
    OpenTraceFile();
    if (TextTraceWanted())
        OpenTNTraceFile();
    StartAuditTrace();
}

void StopTrace()
{
    CloseTNTraceFile();
    CloseTraceFile();
    CloseAuditFile();
    Wnd.bTrace = 0;
}

void TraceCommand()
{
    // One running trace of the three is enough to make the command a stop, which then ends them
    // all.
    if (Wnd.bTrace || Wnd.bBinaryTrace || Wnd.bTextTrace)
        StopTrace();
    else
        StartTrace();
    Wnd.bModified = 1;
    SessionFileHost().UpdateWindowTitle();
}

void InstallSessionTraces()
{
    // The writer is a static object, so the stored pointer needs no owner. The playback session
    // made below is a plain `new`: CreateSession hands it to `Session`, and DestroySession sees to
    // its deletion.
    SetSessionTrace(&g_writer);
    Peers().ReopenTraces = ReopenTraces;
    Peers().CreateTracePlayback = [] { return static_cast<CSession*>(new CTracePlayback); };
}
