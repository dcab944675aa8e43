/*
 * Steers the new-session wizard from its first answers to a finished record. The connection answer
 * decides both which of the two settings pages is visited and which settings block reaches the
 * record, so edits in the other block are dropped. The summary and the record are both derived
 * from the same answers.
 */
#include "dialogs/new_session.h"

#include "core/session_settings.h"
#include "core/wnd_data.h"

namespace {

constexpr std::int32_t kSnaConnection = 0;
constexpr std::int32_t kTn3270Connection = 1;
constexpr std::int16_t kDisplayType = 2;
constexpr std::int16_t kPrinterType = 0;
constexpr std::int32_t kDevModeBytes = 148;

void CopyFolders(const CWndData& from, CWndData& to)
{
    to.bUserDirGiven = from.bUserDirGiven;
    to.strUserDir = from.strUserDir;
    to.strSessionDir = from.strSessionDir;
    to.bOverrideDirGiven = from.bOverrideDirGiven;
    to.strOverrideDir = from.strOverrideDir;
    to.strProgramDir = from.strProgramDir;
}

} // namespace

NewSessionAnswers InitialAnswers(const CWndData& running)
{
    NewSessionAnswers a;
    a.connection = running.nConnection == kSnaConnection ? 0 : 1;
    // Both blocks are filled whatever the running connection is, so the other settings page also
    // has values if the user switches.
    a.tn = ReadTnSettings(running);
    a.sna = ReadSnaSettings(running);
    return a;
}

int NextWizardPage(int page, const NewSessionAnswers& a)
{
    switch (page) {
    case kPageSessionType:
        return kPageConnectionType;
    case kPageConnectionType:
        return a.Sna() ? kPageSnaSettings : kPageTnSettings;
    case kPageTnSettings:
    case kPageSnaSettings:
        return kPageAutoConnect;
    case kPageAutoConnect:
        return kPageExitOnDisconnect;
    default:
        return -1;
    }
}

int PreviousWizardPage(int page, const NewSessionAnswers& a)
{
    switch (page) {
    case kPageConnectionType:
    case kPageTnSettings:
        // The two cases share this line: the TN page goes back to the connection page, and the
        // connection page to the session type.
        return page == kPageTnSettings ? kPageConnectionType : kPageSessionType;
    case kPageSnaSettings:
        return a.Printer() ? kPageSessionType : kPageConnectionType;
    case kPageAutoConnect:
        return a.Sna() ? kPageSnaSettings : kPageTnSettings;
    case kPageExitOnDisconnect:
        return kPageAutoConnect;
    default:
        return -1;
    }
}

std::vector<unsigned> SummaryStringIds(const NewSessionAnswers& a)
{
    const unsigned base = IDS_SUMMARY_FIRST;
    // With the initial answers this gives offsets 0, 1, 3, 5, 6, 8, 9, 7. Offsets 7 and 8 serve
    // both on/off questions.
    return {base,     a.Printer() ? base + 2 : base + 1,      base + 3, a.Sna() ? base + 4 : base + 5,
            base + 6, a.autoConnect ? base + 8 : base + 7, base + 9, a.exitOnDisconnect ? base + 8 : base + 7};
}

std::string SummaryText(const NewSessionAnswers& a, const std::function<std::string(unsigned)>& text)
{
    const std::vector<unsigned> ids = SummaryStringIds(a);
    std::string out;
    // Steps over pairs of heading and answer, so the id list must keep an even length.
    for (std::size_t i = 0; i < ids.size(); i += 2) {
        if (i)
            out += "\r\n\r\n";
        out += text(ids[i]) + text(ids[i + 1]);
    }
    return out;
}

std::unique_ptr<CWndData> BuildNewSessionRecord(const NewSessionAnswers& a, const CWndData& running)
{
    auto w = std::make_unique<CWndData>();
    CopyFolders(running, *w);
    // Must come before the answers are applied, or the defaults would overwrite them.
    ApplySessionSettingDefaults(*w);
    w->nPrinterDevModeSize = w->nPrintScreenDevModeSize = kDevModeBytes; // written as zeros
    const bool printer = a.Printer();
    // The stored type is not the wizard's own number: answer 0 (display) is stored as 2 and answer
    // 1 (printer) as 0.
    w->nSessionType = printer ? kPrinterType : kDisplayType;
    // A printer session has no printer of its own and only the printer model.
    if (a.Sna()) {
        // A copy is adjusted, so the caller's answers stay as they were entered.
        SnaSettings page = a.sna;
        page.modelName = PageModelName(page.modelName, printer, true);
        if (printer)
            page.printer = {};
        w->nConnection = kSnaConnection;
        ApplySnaSettingsPage(page, *w);
    } else {
        TnSettings page = a.tn;
        page.modelName = PageModelName(page.modelName, printer, false);
        if (printer)
            page.printer = {};
        w->nConnection = kTn3270Connection;
        ApplyTnSettingsPage(page, *w);
    }
    // Set after the settings page has been applied, so these two answers have the last word.
    w->bAutoConnect = a.autoConnect;
    w->bExitOnDisconnect = a.exitOnDisconnect;
    return w;
}
