// The start-up steps that belong to other subsystems, called by COrvaneApp in the order of
// the start-up. Each function says in its comment what it does while its subsystem is
// missing; none pretends to have done more.
#pragma once

#include <string>

// Creates the user folder and its sub-folders. Until session files are built the folder
// alone is created.
bool StartupCreateUserDirectories();

// Completes a session-file name from the command line and makes it current. Until session
// files are built no name is accepted: false, and the start goes on without a file.
bool StartupResolveSessionFileName(const std::string& argument);

// Loads Wnd.szSessionFile. Until session files are built: false.
bool StartupLoadSessionFile();

// Shows the session open dialog; true when it left a loadable path in Wnd.szSessionFile.
// Until the session-file dialogs are built no dialog is shown: false.
bool StartupOpenSessionDialog();

// Runs the new-session wizard into `path`. Until the wizard is built: false.
bool StartupCreateNewSession(std::string& path);

// Binds the SNA client for an SNA configuration. Until the binding is built SNA is
// unavailable: Wnd.bSnaUnavailable is set.
void StartupBindSnaClient();

// Starts the session of the loaded file (or of none when started by automation). Until the
// session classes are built no session is started.
void StartupStartSession(const std::string& file, bool replace);
