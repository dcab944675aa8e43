// Start-up steps of COrvaneApp's second phase that stand apart from the application object:
// the first-run test, the new-session offer and the SNA client's binding.
#pragma once

#include <functional>
#include <string>

// A first run: "FirstTime", read again after the start-up wrote it as 0, is still non-zero,
// and the user folder holds no "<string 61420>*.cnf", "*.dcnf" or "*.pcnf" file.
bool StartupIsFirstRun();

// Runs the new-session wizard into `path`; false when it made no file.
bool StartupCreateNewSession(std::string& path);

// What the start-up offers when no session file was loaded, with the dialogs it shows.
struct StartupOffer {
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
