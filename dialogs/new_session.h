// The new-session wizard's decisions without widgets: its answers, the page that Next and
// Back lead to, the summary's strings, and the new session's own record built from the
// answers. The running session's record is only read.
#pragma once

#include "dialogs/connection_settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWndData;

// Pages in the wizard's order.
enum WizardPage : int {
    kPageSessionType = 0,
    kPageConnectionType = 1,
    kPageTnSettings = 2,
    kPageSnaSettings = 3,
    kPageAutoConnect = 4,
    kPageExitOnDisconnect = 5,
    kWizardPageCount = 6,
};

struct NewSessionAnswers {
    int sessionType = 0; // 0 display, 1 printer
    int connection = 1;  // 0 SNA, 1 TN3270
    TnSettings tn;
    SnaSettings sna;
    bool autoConnect = true;
    bool exitOnDisconnect = false;

    bool Printer() const { return sessionType == 1; }
    bool Sna() const { return connection == 0; }
};

// The answers a run starts from: the page defaults, the connection of the running
// configuration (TN3270 unless it is SNA), and its settings for the two settings pages.
NewSessionAnswers InitialAnswers(const CWndData& running);

// The page after `page` (-1 after the last) and before it (-1 before the first).
int NextWizardPage(int page, const NewSessionAnswers& answers);
int PreviousWizardPage(int page, const NewSessionAnswers& answers);

// The summary's string ids, each group's heading and then its answer.
std::vector<unsigned> SummaryStringIds(const NewSessionAnswers& answers);
// The groups' strings joined with an empty line between the groups.
std::string SummaryText(const NewSessionAnswers& answers, const std::function<std::string(unsigned)>& text);

// A record of its own for the new file: a new session's defaults, the running program's
// folders, then the answers.
std::unique_ptr<CWndData> BuildNewSessionRecord(const NewSessionAnswers& answers, const CWndData& running);

inline constexpr unsigned IDS_SUMMARY_FIRST = 61300;
