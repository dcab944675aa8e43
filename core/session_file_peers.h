// Hands the session code the session-file operations it calls (host/session_peers.h).
#pragma once

#include <string>

// Completes the name (ResolveSessionFileName) and loads the file; false after a reported
// failure.
bool ResolveAndLoadSessionFile(const std::string& name);

// Installs PromptSaveIfModified and LoadSessionFile into the session's peers.
void InstallSessionFilePeers();
