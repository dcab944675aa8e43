// The data stream's entries of the host session's peer table.
#include "host/data_stream_peers.h"

#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/presentation_space.h"
#include "host/session_peers.h"
#include "platform/mutex.h"

// The lambdas capture nothing and read PS and Wnd when called, so a code page selected later takes
// effect without installing the table again.
void InstallDataStreamPeers()
{
    HostPeers& peers = Peers();
    peers.Outbound_3270 = [](const std::uint8_t* record, std::size_t length, bool beginJob, bool endJob) {
        PS.Outbound_3270(record, length, beginJob, endJob);
    };
    // This entry, the clear and the resize hold the paint mutex for the whole call, so other code
    // that takes it does not meet a half-changed screen.
    peers.EraseReset = [](bool alternate) {
        MutexLock screen(Wnd.hPaintMutex);
        PS.EraseReset(alternate ? 1 : 0);
    };
    peers.ClearPresentationSpace = [](bool bProtected) {
        MutexLock screen(Wnd.hPaintMutex);
        PS.Clear(bProtected);
    };
    peers.SetPresentationSize = [](std::uint32_t rows, std::uint32_t cols) {
        MutexLock screen(Wnd.hPaintMutex);
        PS.SetDisplaySize(rows, cols);
    };
    peers.AnswerPendingRead = [](bool withFileTransfer) { PS.AnswerPendingRead(withFileTransfer); };
    // Translates by length, not up to a terminator: zero bytes are translated like others, and the
    // result is as long as the input.
    peers.HostToPc = [](const std::uint8_t* text, std::size_t length) {
        std::string pc(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            pc[i] = static_cast<char>(Wnd.HostToPc[text[i]]);
        return pc;
    };
    peers.SelectCodePage = [](std::int32_t id) { SelectCodePage(static_cast<std::uint32_t>(id)); };
    peers.SetLastAID = [](std::uint8_t aid) { Wnd.nLastAid = aid; };
}
