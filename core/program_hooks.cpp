#include "core/program_hooks.h"

#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "host/session_peers.h"

void ProgramDataStreamHooks::MacroAidKeySent() { ::MacroAidKeySent(); }

void InstallProgramHooks()
{
    // Never destroyed: a receive thread that is still ending at exit may call it.
    static ProgramDataStreamHooks* hooks = new ProgramDataStreamHooks;
    SetDataStreamHooks(hooks);
    Peers().StartAutoMacro = RequestAutoMacro;
}
