/*
 * Replays a binary trace as a host session: Open checks the version and connection records and
 * builds an inner session of the traced kind, and each Send then steps to the next received record
 * and has the inner session interpret it. This object stays the registered host session except
 * during Play, and ApplyGeometry and Play keep the screen sizes of both in step. The file, the
 * reader and the inner session belong to one Open; without them Send only ends the step with a
 * status text.
 */
#include "host/trace_playback.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "host/session_messages.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "snaclient/fmi.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"
#include "platform/ui_sink.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kVersionCapacity = 100;
constexpr std::uint32_t kConnectionCapacity = 4;
constexpr char kStepPrompt[] = "Press any AID key to step into the trace file";
static_assert(CTracePlayback::kMaxSnaReceived == FMI_HEADER_SIZE + 255 * FMI_ELEMENT_SIZE);

} // namespace

CTracePlayback::~CTracePlayback()
{
    m_pInner.reset();
    CloseFile();
}

void CTracePlayback::CloseFile()
{
    m_Reader.reset();
    if (m_hFile >= 0)
        ::close(m_hFile);
    m_hFile = -1;
}

bool CTracePlayback::Refuse(unsigned id)
{
    MsgBoxFormat(MB_OK | MB_ICONINFORMATION, id, std::string(Wnd.szTraceFileName));
    m_nConnectionState = CS_NOT_CONNECTED;
    CallPeer(Peers().RefreshConnectionStatus);
    return false;
}

bool CTracePlayback::CreateInnerSession(std::uint32_t connection)
{
    // 1 replays TN3270 and 0 SNA, the latter only if a peer supplies the session. Any other value
    // leaves no inner session, and Open refuses the trace.
    if (connection == 1) {
        auto* tn = new CTn3270;
        tn->ReplayOnly();
        m_pInner.reset(tn);
    } else if (connection == 0 && Peers().CreateSnaPlaybackSession) {
        m_pInner.reset(Peers().CreateSnaPlaybackSession());
    }
    m_nMaxReceived = connection == 0 ? kMaxSnaReceived : kMaxReceived;
    SetHostSession(this); // the inner session is the host session only while it interprets
    if (!m_pInner)
        return false;
    Wnd.nPlaybackConnection = static_cast<std::int32_t>(connection);
    return true;
}

bool CTracePlayback::Open()
{
    CSession::Open();
    m_nConnectionState = CS_CONNECTED;
    m_nReadState = RS_NONE;
    m_pInner.reset();
    CloseFile();
    m_hFile = ::open(Wnd.szTraceFileName, O_RDONLY | O_CLOEXEC);
    if (m_hFile < 0)
        return Refuse(10917);
    m_Reader.emplace(m_hFile);
    // One byte more than can be read, and zeroed, so that strstr finds a terminator even after a
    // 100-byte version text.
    std::uint8_t version[kVersionCapacity + 1] = {};
    std::uint8_t connection[kConnectionCapacity] = {};
    std::uint32_t type = 0;
    std::uint32_t n = m_Reader->Read(type, kVersionCapacity, version);
    const bool isTrace = n > 0 && type == TRACE_VERSION && std::strstr(reinterpret_cast<char*>(version), "Orvane");
    if (!isTrace || m_Reader->Read(type, kConnectionCapacity, connection) != kConnectionCapacity ||
        type != TRACE_CONNECTION || !CreateInnerSession(TraceU32(connection))) {
        Close();
        return Refuse(10922);
    }
    m_pInner->Reset();
    m_bActive = 1;
    m_nConnectionState = CS_CONNECTED;
    m_nSessionState = SS_LU_LU;
    SetStatusText(10921, kStepPrompt);
    CallPeer(Peers().RefreshConnectionStatus);
    return true;
}

bool CTracePlayback::Close()
{
    m_pInner.reset();
    CloseFile();
    m_nConnectionState = CS_NOT_CONNECTED;
    m_nSessionState = SS_NONE;
    m_bActive = 0;
    CallPeer(Peers().RefreshConnectionStatus);
    return true;
}

void CTracePlayback::ApplyGeometry(const std::uint8_t* data)
{
    const TraceGeometry g = TraceGeometryFromData(data);
    // Both need the sizes: the inner session interprets with its own, and Play copies those back
    // over ours, which would undo a change made here alone.
    for (IHostSession* s : {static_cast<IHostSession*>(this), static_cast<IHostSession*>(m_pInner.get())}) {
        s->m_bAlternateSize = g.alternateSize != 0;
        s->m_nBasicRowSize = g.basicRows;
        s->m_nBasicColumnSize = g.basicCols;
        s->m_nAlternateRowSize = g.alternateRows;
        s->m_nAlternateColumnSize = g.alternateCols;
    }
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.ResetDisplaySize();
    }
    PS.PostFontRefit();
}

// The inner session interprets the record as the host session; its sizes come back here.
void CTracePlayback::Play(const std::uint8_t* data, std::size_t length)
{
    SetHostSession(m_pInner.get());
    m_pInner->ProcessReceivedData(data, length);
    SetHostSession(this);
    m_bAlternateSize = m_pInner->m_bAlternateSize;
    m_nBasicRowSize = m_pInner->m_nBasicRowSize;
    m_nBasicColumnSize = m_pInner->m_nBasicColumnSize;
    m_nAlternateRowSize = m_pInner->m_nAlternateRowSize;
    m_nAlternateColumnSize = m_pInner->m_nAlternateColumnSize;
}

// Runs for failed steps too, so the keyboard is unlocked and the macro step posted even at the end
// of the file.
void CTracePlayback::EndStep(unsigned statusId, const std::string& suffix)
{
    SetStatusText(statusId, suffix);
    Wnd.nKeyboardLock = 0;
    m_nReadState = RS_NONE;
    if (m_pInner)
        m_pInner->m_nReadState = RS_NONE;
    CallPeer(Peers().UpdateOIA, OIA_INPUT_INHIBIT);
    UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP);
}

// The bytes to send are ignored; a call only means one step forward. With SEND, GEOMETRY, RECV,
// SEND in the file, the first is skipped, the sizes are applied, the received data is played, and
// the last SEND waits for the next call.
bool CTracePlayback::Send(const std::uint8_t*, std::size_t)
{
    // A call made while a step runs is turned away before it can move the reader or end the
    // running step.
    if (m_bStepping)
        return false;
    if (!m_Reader || !m_pInner) {
        EndStep(10919, "");
        return false;
    }
    m_bStepping = true;
    std::vector<std::uint8_t> buffer(m_nMaxReceived);
    std::uint32_t type = 0, length = 0;
    bool played = false;
    while (m_Reader->Next(type, length)) {
        if (type == TRACE_RECV) {
            if (length > 0 && length <= m_nMaxReceived && m_Reader->ReadData(buffer.data(), length)) {
                Play(buffer.data(), length);
                played = true;
            }
            // The step ends at the first received record, even when that is empty or too long for
            // the buffer and so was not played.
            break;
        }
        // A geometry record of another length is skipped like the other types.
        if (type == TRACE_GEOMETRY && length == kTraceGeometryBytes) {
            if (!m_Reader->ReadData(buffer.data(), length))
                break;
            ApplyGeometry(buffer.data());
        } else if (!m_Reader->SkipData(length)) {
            break;
        }
    }
    m_bStepping = false;
    if (!played) {
        EndStep(10919, "");
        return false;
    }
    const std::string position = std::to_string(m_Reader->Position()) + " bytes read";
    if (Wnd.hWndStatusBar)
        SetStatusPaneText(kPaneConnection, position);
    EndStep(10921, position);
    return true;
}
