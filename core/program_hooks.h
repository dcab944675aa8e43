// The data-stream hooks of the running program: one installed object whose entries each
// forward to the subsystem that owns them. A subsystem that is not built keeps the base
// class's entry, which does nothing.
#pragma once

#include "host/data_stream_hooks.h"

class ProgramDataStreamHooks : public IDataStreamHooks {
public:
    void MacroAidKeySent() override;
};

// Installs the program's hooks and the macro player's entry among the session peers.
void InstallProgramHooks();
