// Plays a binary session trace: the record reader, the stepping over records and the inner
// TN3270 or SNA session that interprets the received ones (an SNA trace's FMI messages with
// their element counts and data indices). Input: the trace file's bytes.
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/presentation_space.h"
#include "host/sna_session.h"
#include "host/trace_playback.h"
#include "platform/mutex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kMaxSteps = 64;

void CheckScreen()
{
    if (PS.m_nSize != PS.m_nRows * PS.m_nCols || PS.m_pChars.size() != PS.m_nSize ||
        PS.m_pAttrs.size() != PS.m_nSize || PS.m_nCursor >= PS.m_nSize)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("trace", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    static const bool installed = [] { // as the program's start-up has them
        InstallSnaPeers();
        Wnd.hHostUpdateMutex = CreateMutexHandle();
        Wnd.hPaintMutex = CreateMutexHandle();
        return true;
    }();
    (void)installed;
    SetText(Wnd.szTraceFileName, "/proc/self/fd/" + std::to_string(fd));
    Wnd.nSessionType = 2;
    Wnd.nConnection = 2;
    SelectCodePage(10013);
    PS.Resize(24, 80);
    PS.Clear(false);
    {
        CTracePlayback playback;
        if (playback.Open()) {
            const std::uint8_t aid = 0x7D;
            for (int i = 0; i < kMaxSteps && playback.Send(&aid, 1); ++i)
                CheckScreen();
            if (playback.m_nConnectionState != 2)
                __builtin_trap();
        }
        playback.Close();
        CheckScreen();
    }
    ::close(fd);
    return 0;
}
