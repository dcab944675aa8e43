// The start-up steps whose subsystems are not built yet, called by COrvaneApp in the order
// of the start-up. Each says what it does until then; none pretends to have done more.
#pragma once

#include <functional>
#include <string>

// Whether a new session can be made at start-up: the first-run dialog and the question
// 61204 offer the new-session wizard.
bool StartupCanCreateNewSession();

// Runs the new-session wizard into `path`; false when it made no file.
bool StartupCreateNewSession(std::string& path);

// What the start-up offers when no session file was loaded, with the dialogs it shows.
struct StartupOffer {
    bool canCreate = false;          // a new session can be made
    bool firstRun = false;           // the first run, and the user folder holds no session file
    bool newSessionDisabled = false; // the policy of the New Session command
    std::function<bool()> runFirstRunDialog; // true: create a session
    std::function<bool()> openSession;       // the open dialog; true when a file was chosen
    std::function<bool()> askNewSession;     // question 61204; true on Yes
    std::function<bool()> newSession;        // the wizard and the load of its file
};

// On a first run the first-run dialog may lead to the wizard; otherwise the open dialog,
// and when it chose nothing, the question whether to create a new session.
void OfferSessionAtStartup(const StartupOffer& offer);

// Binds the SNA client for an SNA configuration (LoadFmiInterface): a missing library is
// reported here, once.
void StartupBindSnaClient();
