#include "core/core_peers.h"

#include "core/helpers.h"
#include "core/session_file.h"
#include "core/wnd_data.h"
#include "host/session_peers.h"

void InstallCoreHostPeers()
{
    HostPeers& peers = Peers();
    peers.PumpMessages = [] { PumpMessages(); };
    peers.LoadSessionFile = [](const std::string& file) {
        return ResolveSessionFileName(file.c_str()) && LoadSessionFile(Wnd.szSessionFile);
    };
    peers.PromptSaveIfModified = [] { return PromptSaveIfModified(); };
}
