/*
 * Edits the settings of the running session, held in the global Wnd, through one modal dialog for
 * TN3270 and one for SNA. Each dialog loads its form from Wnd; at OK the form is read back
 * checked, the values are stored in Wnd, and the returned SettingsChange decides what happens
 * next. A new code page or printer is applied to the live session first, then any change marks the
 * configuration and disconnects. The SNA dialog can also replace Session by a trace playback, a
 * path that may be given up halfway if the connection stays.
 */
#include "dialogs/ui/connection_settings_dialogs.h"

#include "core/audit_log.h"
#include "core/session_dialogs.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/connection_settings.h"
#include "dialogs/ui/connection_forms.h"
#include "dialogs/ui/dialog_controls.h"
#include "host/code_page.h"
#include "host/session.h"
#include "host/session_peers.h"
#include "platform/mutex.h"
#include "terminal/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDS_SNA_TITLE = 62600, IDS_TN_TITLE = 62601;
constexpr std::int32_t kPlaybackConnection = 2;

void MarkModified()
{
    Wnd.bModified = 1;
    UpdateWindowTitle();
}

// The code page and the associated printer take effect at OK.
void ApplyLiveChanges(const SettingsChange& c)
{
    // Must run after the settings are stored: the code page and the printer definition are both
    // taken from Wnd here, not from the form.
    if (c.codePage)
        SelectLiveCodePage();
    if (!c.printer)
        return;
    // The running printer session is told to close and its handle is forgotten before a new one
    // starts. When the printer was merely removed, this closing half is all that happens.
    if (Wnd.hWndAssocPrinter) {
        CallPeer(Peers().NotifyAssociatedPrinter, WMU_ASSOCPRINTERCLOSE);
        Wnd.hWndAssocPrinter = nullptr;
    }
    if (Wnd.bAssociatedPrinterDefined)
        CallPeer(Peers().StartAssociatedPrinter);
}

// OK and Cancel, then the dialog is centred over the main window with its final size.
QDialogButtonBox* AddButtons(QDialog& dialog, QVBoxLayout* layout)
{
    // With false, OK is not tied to accept(), so the dialog's own Ok() can refuse and stay open.
    QDialogButtonBox* buttons = OkCancelButtons(&dialog, false);
    layout->addWidget(buttons);
    // The size is computed from the rows already in the layout, so the buttons have to be added
    // after everything else, and centring has to follow the resize.
    dialog.adjustSize();
    CenterWindowInWorkArea(&dialog, static_cast<QWidget*>(Wnd.hWnd));
    return buttons;
}

// The trace file's edit (1425) and its browse button, which picks a trace file into it.
QHBoxLayout* TraceFileRow(QDialog& dialog, unsigned browseId)
{
    auto* row = new QHBoxLayout;
    auto* edit = Control(new QLineEdit(&dialog), 1425);
    // One character less than the buffer leaves room for the terminating null: a 260-byte array
    // would take 259 characters.
    edit->setMaxLength(static_cast<int>(sizeof(Wnd.szTraceFileName) - 1));
    auto* browse = Control(new QPushButton(QStringLiteral("Trace file..."), &dialog), browseId);
    BrowseIntoEdit(browse, edit, kPickTraceFile);
    row->addWidget(edit);
    row->addWidget(browse);
    return row;
}

// The next connection uses the changed settings.
void MarkAndDisconnect()
{
    MarkModified();
    if (Session)
        DisconnectSession(true);
}

class TnSettingsDialog : public QDialog {
public:
    TnSettingsDialog(QWidget* parent, TnInitialFocus focus) : QDialog(parent)
    {
        setWindowTitle(ResText(IDS_TN_TITLE));
        auto* layout = new QVBoxLayout(this);
        m_form = new TnSettingsForm(this, kTnDialogIds);
        // Any session that is not a display session is loaded as a printer session.
        m_form->Load(ReadTnSettings(Wnd), !IsDisplaySession(Wnd));
        layout->addWidget(m_form);
        layout->addLayout(TraceFileRow(*this, 1426));
        // AddButtons runs here as an argument, after the form and the trace row are in place,
        // because it also fixes the size and position of the dialog.
        connect(AddButtons(*this, layout), &QDialogButtonBox::accepted, this, [this] { Ok(); });
        InstallDialogHelp(this);
        // The host name is selected too, so typing replaces it. With None, Qt chooses the first
        // focus.
        if (focus == TnInitialFocus::HostName) {
            m_form->HostName()->setFocus();
            m_form->HostName()->selectAll();
        } else if (focus == TnInitialFocus::Model) {
            m_form->Model()->setFocus();
        }
    }

private:
    void Ok()
    {
        auto values = m_form->Read();
        // A refused value leaves the dialog open with nothing stored in Wnd.
        if (!values)
            return;
        const SettingsChange change = StoreTnSettings(*values, Wnd);
        ApplyLiveChanges(change);
        // OK without a real change leaves a live connection alone.
        if (change.any)
            MarkAndDisconnect();
        accept();
    }
    TnSettingsForm* m_form;
};

class SnaSettingsDialog : public QDialog {
public:
    explicit SnaSettingsDialog(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(ResText(IDS_SNA_TITLE));
        auto* layout = new QVBoxLayout(this);
        const bool printer = !IsDisplaySession(Wnd);
        m_form = new SnaSettingsForm(this, kSnaDialogIds);
        m_form->Load(ReadSnaSettings(Wnd), printer, SnaLuNames(printer));
        layout->addWidget(m_form);
        m_playback = Control(new QCheckBox(QStringLiteral("Read a trace file instead of connecting"), this), 5059);
        m_playback->setChecked(Wnd.nConnection == kPlaybackConnection);
        layout->addWidget(m_playback);
        layout->addLayout(TraceFileRow(*this, 5165));
        connect(AddButtons(*this, layout), &QDialogButtonBox::accepted, this, [this] { Ok(); });
        InstallDialogHelp(this);
    }

private:
    void Ok()
    {
        auto values = m_form->Read();
        if (!values)
            return;
        const SettingsChange change = StoreSnaSettings(*values, Wnd);
        ApplyLiveChanges(change);
        // If the session already is a playback, the checked box asks for no switch and the
        // ordinary rule applies.
        if (m_playback->isChecked() && Wnd.nConnection != kPlaybackConnection)
            SwitchToPlayback(change.any);
        else if (change.any)
            MarkAndDisconnect();
        accept();
    }

    // A connection the user keeps (or a macro holds) keeps its session and its connection
    // type; the other changes, if any, stay marked.
    void SwitchToPlayback(bool changed)
    {
        if (Session && Session->m_nConnectionState != CS_NOT_CONNECTED) {
            DisconnectSession(false);
            // State and pointer are read again after the disconnect. If the session is still
            // connected, the switch ends here, before nConnection is touched, so type and session
            // still match.
            if (Session && Session->m_nConnectionState != CS_NOT_CONNECTED) {
                if (changed)
                    MarkModified();
                return;
            }
        }
        Wnd.nConnection = kPlaybackConnection;
        if (Session) {
            // The log line is written while the old session still exists.
            if (Wnd.bTrace)
                WriteAuditLog("Calling Session->UnInitialize() from DlgSNASettings::OnOK");
            DestroySession();
        }
        if (Peers().CreateTracePlayback)
            Session = Peers().CreateTracePlayback();
        // Marked whatever `changed` says, since the connection type itself is now different.
        MarkModified();
        if (Session)
            Session->Initialize();
        // Comes last, when both nConnection and Session are the new ones.
        CallPeer(Peers().UpdateOIA, OIA_CONNECTION);
    }

    SnaSettingsForm* m_form;
    QCheckBox* m_playback;
};

} // namespace

void SelectLiveCodePage()
{
    // Code that needs both locks must take them in this order, host update before paint, or two
    // threads could each wait for the other. Both are released when the function returns.
    MutexLock hostUpdate(Wnd.hHostUpdateMutex);
    MutexLock screen(Wnd.hPaintMutex);
    SelectCodePage(static_cast<std::uint32_t>(Wnd.nHostCodePageID));
}

bool RunTnSettingsDialog(QWidget* parent, TnInitialFocus focus)
{
    TnSettingsDialog dialog(parent, focus);
    return RunSettingsDialog(dialog) == QDialog::Accepted;
}

bool RunSnaSettingsDialog(QWidget* parent)
{
    SnaSettingsDialog dialog(parent);
    return RunSettingsDialog(dialog) == QDialog::Accepted;
}

bool RunConnectionSettingsDialog(QWidget* parent)
{
    constexpr std::int32_t kTn3270Connection = 1;
    // Every connection type other than 1, playback included, is edited in the SNA dialog.
    if (Wnd.nConnection == kTn3270Connection)
        return RunTnSettingsDialog(parent, TnInitialFocus::None);
    return RunSnaSettingsDialog(parent);
}
