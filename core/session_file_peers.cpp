/*
 * Resolves a session name, then loads the path found in Wnd.szSessionFile; a failed resolve
 * returns before the load.
 */
#include "core/session_file_peers.h"

#include "core/session_file.h"
#include "core/wnd_data.h"
#include "host/session_peers.h"

bool ResolveAndLoadSessionFile(const std::string& name)
{
    if (!ResolveSessionFileName(name.c_str()))
        return false;
    char path[260];
    // A local copy, so the argument does not alias Wnd.
    SetText(path, Wnd.szSessionFile);
    return LoadSessionFile(path);
}

void InstallSessionFilePeers()
{
    Peers().PromptSaveIfModified = PromptSaveIfModified;
    Peers().LoadSessionFile = ResolveAndLoadSessionFile;
}
