#include "core/ui/startup_parts.h"

#include "host/fmi_binding.h"

bool StartupCanCreateNewSession() { return false; }

bool StartupCreateNewSession(std::string&) { return false; }

void StartupBindSnaClient() { LoadFmiInterface(); }
