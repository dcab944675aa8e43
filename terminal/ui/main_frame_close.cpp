#include "terminal/ui/main_frame.h"

#include "automation/hllapi_server.h"
#include "core/policy.h"
#include "core/session_file.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "host/tn3270.h"
#include "printer/ui/printer_tray_icon.h"
#include "terminal/host_state.h"
#include "terminal/messages.h"

#include <QCloseEvent>
#include <QCoreApplication>

// The close sequence's steps on this frame: the session, the session file, the associated
// printer and the programming interface's queues.
class CMainFrame::CloseActions : public ICloseActions {
public:
    explicit CloseActions(CMainFrame& frame) : m_frame(frame) {}
    bool HostLookupPending() override { return ReadHostSnapshot().lookupPending; }
    // The connect wait sees the cancel, ends the attempt and posts WM_CLOSE for the close.
    void CancelHostLookup() override
    {
        if (Tn3270)
            Tn3270->m_bCloseAfterConnect = true;
    }
    bool SessionConnected() override { return ReadHostSnapshot().Connected(); }
    bool Disconnect(bool withQuestions) override { return DisconnectSession(!withQuestions); }
    void SavePlacement() override { m_frame.StorePlacement(); }
    bool PromptSaveIfModified() override { return ::PromptSaveIfModified(); }
    void CloseAssociatedPrinter() override
    {
        if (Wnd.hWndAssocPrinter)
            CallPeer(Peers().NotifyAssociatedPrinter, WMU_ASSOCPRINTERCLOSE);
        Wnd.hWndAssocPrinter = nullptr;
    }
    void EmptyHllapiQueues() override { CallPeer(Peers().ClearHllapiIntercepts); }

private:
    CMainFrame& m_frame;
};

CloseOutcome CMainFrame::RunClose()
{
    CancelOpenSettingsDialog(); // before anything is saved, so no preview is kept
    CloseActions actions(*this);
    return RunCloseSequence(Wnd, actions, IsExplorerRestricted(1));
}

CloseOutcome CMainFrame::DoClose()
{
    const CloseOutcome outcome = RunClose();
    if (outcome == CloseOutcome::Close) {
        m_closeApproved = true;
        close();
        if (Wnd.bPrinterInstance)
            QCoreApplication::quit(); // its window may never have been shown
    }
    return outcome;
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    if (m_closeApproved) {
        e->accept();
        return;
    }
    e->ignore();
    if (CheckCloseIntercept(Wnd, m_closeIntercept, ProcessAlive, HllapiCloseRequested) == InterceptOutcome::Held)
        return;
    if (Wnd.bPrinterInstance) {
        showMinimized();
        if (CPrinterTrayIcon::Available())
            hide();
        return;
    }
    if (RunClose() == CloseOutcome::Close) {
        m_closeApproved = true;
        e->accept();
        if (!isVisible()) // a hidden window's close is no last window closed
            QCoreApplication::quit();
    }
}

