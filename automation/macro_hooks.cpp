#include "automation/macro_hooks.h"

#include "automation/file_transfer.h"
#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "host/data_stream_hooks.h"
#include "host/session_peers.h"

namespace {

class MacroHooks : public IDataStreamHooks {
public:
    void MacroAidKeySent() override { ::MacroAidKeySent(); }
    void ConnectionEnded() override { RequestMacroStopOnSessionLoss(); }
};

} // namespace

void InstallMacroHooks()
{
    // Never destroyed: a receive thread that is still ending at exit may call it.
    static MacroHooks* hooks = new MacroHooks;
    SetDataStreamHooks(HookOwner::Macro, hooks);
    Peers().StartAutoMacro = RequestAutoMacro;
    SetFileTransferStartListener([](const FileTransferBlock& block) { RecordMacroTransfer(block); });
}
