// The start-up steps whose subsystems are not built yet, called by COrvaneApp in the order
// of the start-up. Each says what it does until then; none pretends to have done more.
#pragma once

#include <string>

// Whether a new session can be made at start-up. Until the wizard is built: false, so the
// first-run dialog and the question 61204 are not offered (they would lead nowhere).
bool StartupCanCreateNewSession();

// Runs the new-session wizard into `path`. Until the wizard is built: false.
bool StartupCreateNewSession(std::string& path);

// Binds the SNA client for an SNA configuration (LoadFmiInterface): a missing library is
// reported here, once.
void StartupBindSnaClient();
