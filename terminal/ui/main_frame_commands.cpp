/*
 * Links each command's action to the code that runs it, with the command id as the only key
 * between the action map and the handler map. Actions are built disabled from the command table,
 * handlers are registered separately, and an item becomes usable once UpdateCommandUI finds both a
 * handler and a rule that allows it. A triggered action goes to OnCommand, which checks the rule
 * against freshly read state, runs the handler and refreshes all items. Many handlers only pass on
 * to a dialog, the view, the session or the macro code, and share their state through Wnd.
 */
#include "terminal/ui/main_frame.h"

#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "automation/ui/file_transfer_dialogs.h"
#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/window_helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/keyboard_map_rules.h"
#include "dialogs/ui/about_dialogs.h"
#include "dialogs/ui/color_scheme_dialog.h"
#include "dialogs/ui/connection_settings_dialogs.h"
#include "dialogs/ui/font_dialog.h"
#include "dialogs/ui/hot_spots_dialog.h"
#include "dialogs/ui/keyboard_map_dialog.h"
#include "dialogs/ui/preferences_dialog.h"
#include "host/inbound_3270.h"
#include "host/session.h"
#include "host/session_trace_files.h"
#include "host/tn3270.h"
#include "platform/string_table.h"
#include "printer/printer_session.h"
#include "printer/ui/print_screen_dialog.h"
#include "printer/ui/print_screen_command.h"
#include "printer/ui/printer_settings_sheet.h"
#include "terminal/host_state.h"
#include "terminal/hot_spots.h"
#include "terminal/status_bar.h"
#include "terminal/ui/terminal_view.h"
#include "terminal/ui/key_table_window.h"
#include "terminal/ui/view_mouse.h"
#include "terminal/ui/view_screen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMimeData>
#include <QProcess>
#include <QStatusBar>
#include <QToolBar>

// The frame's commands: one action per command of the table, the handlers this frame runs
// itself or hands to the session and the session file, and the state of every item.
namespace {

void Connect()
{
    // This test comes before the flags are touched; otherwise a second click would clear a cancel
    // that Disconnect has requested during the wait.
    if (ConnectUnderWay())
        return; // a second click inside the first connect's wait
    Wnd.bConnectCancelled = 0;
    // Set before ConnectSession, because Disconnect can run during the wait inside that call and
    // looks at this flag to see that an attempt is under way.
    Wnd.bConnecting = 1;
    ConnectSession();
    FlushMouseMessages();
}

void Disconnect()
{
    // An attempt still in progress is first marked as cancelled and no longer connecting;
    // DisconnectSession then runs in either case.
    if (Wnd.bConnecting) {
        if (Wnd.bAnyResource)
            Wnd.bConnectCancelled = 1;
        if (Tn3270 && Session == Tn3270)
            Wnd.bConnectCancelled = 1; // the connect wait cancels the lookup
        Wnd.bConnecting = 0;
    }
    // The argument means "without questions", so false lets the user be asked first.
    DisconnectSession(false);
}


} // namespace

void CMainFrame::CreateCommandActions()
{
    for (const CommandInfo& c : CommandTable()) {
        auto* a = new QAction(this);
        a->setObjectName(QString("Command%1").arg(c.id));
        // A command without a string in the resources still gets its action, with empty status and
        // tool tips.
        const std::string prompt = LoadResString(c.id).value_or("");
        a->setStatusTip(QString::fromLatin1(PromptOfCommandString(prompt).c_str()));
        a->setToolTip(QString::fromLatin1(ToolTipOfCommandString(prompt).c_str()));
        // Only commands with a checked rule become checkable, and UpdateCommandUI relies on this
        // to know which actions have a check state to set.
        a->setCheckable(c.checked != nullptr);
        a->setEnabled(false);
        const unsigned id = c.id;
        // Qt emits triggered when an action is activated, not when setChecked is called, so
        // UpdateCommandUI can set check marks without running commands.
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[c.id] = a;
    }
}

QAction* CMainFrame::CommandAction(unsigned id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// The frame is fitted to the window as laid out with the bar shown or hidden; the font keeps
// its size through the layouts in between.
void CMainFrame::ToggleBar(QWidget* bar, void (CMainFrame::*show)(bool))
{
    m_view->HoldFontSize(true);
    (this->*show)(bar->isHidden());
    // Applies the pending layout at once, so that the fitting below measures the window with the
    // bar already shown or hidden. The second activate settles the new frame size while the font
    // is still held.
    layout()->activate();
    Wnd.nSessionType == 2 ? FitFrameToScreen() : SetDefaultFrameSize();
    layout()->activate();
    m_view->HoldFontSize(false);
    Wnd.bModified = 1;
    UpdateWindowTitle();
}

void CMainFrame::InstallOwnHandlers()
{
    SetCommandHandler(ID_EXIT, [this] {
        if (Wnd.bTrace)
            WriteAuditLog("Entering CMainFrame::OnExit()...");
        // Goes through closeEvent, so Exit can still be held or cancelled, and in a printer
        // instance it only minimizes or hides the window.
        close();
    });
    SetCommandHandler(ID_VIEW_TOOL_BAR, [this] { ToggleBar(m_toolBar, &CMainFrame::ShowToolBar); });
    SetCommandHandler(ID_VIEW_STATUS_BAR, [this] { ToggleBar(statusBar(), &CMainFrame::ShowStatusBar); });
    // An empty lambda still counts as a handler, so this command can be enabled; an empty
    // std::function would remove the entry instead.
    SetCommandHandler(ID_NO_ACTION, [] {});
    SetCommandHandler(ID_ABOUT, [this] { RunAboutDialog(this); });
    SetCommandHandler(ID_SUPPORT, [this] { RunSupportDialog(m_view); });
    SetCommandHandler(ID_PREFERENCES, [this] { RunPreferencesDialog(this, false); });
    SetCommandHandler(ID_COLOR_SETTINGS, [this] { RunColorSchemeDialog(this); });
    SetCommandHandler(ID_FONT_SETTINGS, [this] { RunFontDialog(this); });
    SetCommandHandler(ID_HOT_SPOTS, [this] {
        if (!RunHotSpotsDialog(this))
            return;
        // After OK the old hits no longer match the settings: they are dropped, a rescan is
        // requested and the screen is redrawn. Cancel leaves everything as it was.
        HotSpots().ClearHits();
        Wnd.bRescanHotSpots = 1;
        m_view->Screen().InvalidateScreen(false);
    });
    SetCommandHandler(ID_DEFINE_HOT_SPOT, [this] { m_view->OnDefineHotSpot(); });
    SetCommandHandler(ID_SESSION_SETTINGS, [this] { RunConnectionSettingsDialog(this); });
    openFtpPreferences = [this] { return RunPreferencesDialog(this, true); };
    SetCommandHandler(ID_FTP_CLIENT, [this] { StartFtpClient(); });
    SetCommandHandler(ID_FILE_TRANSFER, [this] { RunFileTransferCommand(this, m_policy); });
    SetCommandHandler(ID_TRANSFER_SETTINGS, [this] { RunTransferSettingsCommand(this); });
    SetCommandHandler(ID_NEW_SESSION, [] { StartInstance("", false); });
    SetCommandHandler(ID_OPEN_SESSION, [this] { OpenSessionFile(ID_OPEN_SESSION); });
    SetCommandHandler(ID_OPEN_SESSION_NEW_WINDOW, [this] { OpenSessionFile(ID_OPEN_SESSION_NEW_WINDOW); });
    SetCommandHandler(ID_SAVE_SESSION, [this] {
        SaveSessionFile(this);
        FlushMouseMessages();
    });
    SetCommandHandler(ID_SAVE_SESSION_AS, [this] { SaveSessionFileAs(this, kSaveSession, false); });
    SetCommandHandler(ID_CONNECT, [] { Connect(); });
    SetCommandHandler(ID_TRACE, [] { TraceCommand(); });
    SetCommandHandler(ID_KEYBOARD_SETTINGS, [this] { RunKeyboardMapDialog(this); });
    SetCommandHandler(ID_CURRENT_KEY_MAP, [] { StartViewerProgram(); });
    SetCommandHandler(ID_DISCONNECT, [] { Disconnect(); });
    SetCommandHandler(ID_CONNECT_BUTTON, [this] {
        // Qt flips a checkable action before it emits triggered, so checked here means the user
        // has just pressed the button in. The refresh after the handler sets the button back to
        // the real state, for example when the connect failed.
        CommandAction(ID_CONNECT_BUTTON)->isChecked() ? Connect() : Disconnect();
    });
    SetCommandHandler(ID_PLAY_MACRO, [] { PlayMacroCommand(false); });
    SetCommandHandler(ID_PLAY_BUTTON, [] { Wnd.bMacroPlaying ? StopMacroCommand() : PlayMacroCommand(true); });
    SetCommandHandler(ID_STOP_MACRO, [] { StopMacroCommand(); });
    SetCommandHandler(ID_START_RECORDING, [] { RecordMacro(false); });
    SetCommandHandler(ID_STOP_RECORDING, [] { RecordMacro(true); });
    // True stops and false starts, as in the two commands above, so passing the current recording
    // state turns the button into a toggle.
    SetCommandHandler(ID_RECORD_BUTTON, [] { RecordMacro(Wnd.bMacroRecording != 0); });
    SetCommandHandler(ID_MANAGE_MACROS, [] { ManageMacrosCommand(); });
    SetCommandHandler(ID_EDIT_CUT, [this] { m_view->Mouse().Cut(); });
    SetCommandHandler(ID_EDIT_COPY, [this] { m_view->Mouse().Copy(); });
    SetCommandHandler(ID_EDIT_PASTE, [this] { m_view->Mouse().Paste(); });
    SetCommandHandler(ID_EDIT_SELECT_ALL, [this] { m_view->Mouse().SelectAll(); });
    SetCommandHandler(ID_DEFAULT_KEY_TABLE, [] { OnDefaultKeyboardTable(); });
    SetCommandHandler(ID_PRINTER_PA1, [] { ShortRead(AID_PA1); });
    SetCommandHandler(ID_PRINTER_PA2, [] { ShortRead(AID_PA2); });
    SetCommandHandler(ID_CANCEL_PRINT_JOB, [] { PostPrinterCancel(); });
    SetCommandHandler(ID_FORM_FEED, [] { PostPrinterFormFeed(); });
    SetCommandHandler(ID_PRINTER_SETTINGS, [this] {
        const QAction* action = CommandAction(ID_PRINTER_SETTINGS);
        // text() returns a copy, so removing the mnemonic mark leaves the menu item itself
        // unchanged.
        if (RunPrinterSettingsSheet(this, action ? action->text().remove('&') : QString()))
            UpdateWindowTitle();
    });
    SetCommandHandler(ID_PRINT_SETUP, [this] { RunPrintScreenDialog(this); });
    SetCommandHandler(ID_PRINT_SCREEN, [] { DoPrintScreen(); });
}

void CMainFrame::OpenSessionFile(unsigned command)
{
    char path[260] = {};
    if (DoFileOpenDialog(this, command, path, true)) {
        // The flags change only when a file was opened; a cancelled dialog leaves them alone.
        Wnd.bSessionLoaded = 1;
        Wnd.bClosing = 0;
    }
    FlushMouseMessages();
}

// Starts the configured file-transfer program directly (no shell); until it starts the user
// may choose another one, unless policy 405 forbids that.
void CMainFrame::StartFtpClient()
{
    // Each pass reads the path again, because the preferences may have changed it. If the first
    // path fails and the user answers Yes and confirms a new one, the second pass tries that one.
    // The loop ends on a successful start, a No or a cancelled dialog.
    for (;;) {
        const std::string path = Wnd.FileTransfer.FtpClientPath;
        // The path is passed as the program with an empty argument list, so spaces in it do not
        // split it.
        if (QProcess::startDetached(QString::fromLocal8Bit(path.c_str()), {}, QString::fromStdString(Wnd.strProgramDir)))
            return;
        if (m_policy(405) || !openFtpPreferences) {
            MsgBoxFormat(MB_OK | MB_ICONINFORMATION, 61216, path);
            return;
        }
        // The preferences open only after Yes, since the second operand is skipped otherwise.
        if (MsgBoxFormat(MB_YESNO | MB_ICONQUESTION, 61217, path) != IDYES || !openFtpPreferences())
            return;
    }
}

// Replaces any earlier handler of the id. The action is not refreshed here, so its item changes
// only at the next UpdateCommandUI.
void CMainFrame::SetCommandHandler(unsigned id, std::function<void()> handler)
{
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

FrameState CMainFrame::CurrentState() const
{
    FrameState window;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // The clipboard may offer no data object at all, which counts as no text.
    window.clipboardHasText = clip && clip->hasText();
    // isHidden tells whether the bar itself was hidden, so a bar still counts as shown while the
    // whole frame is minimized or not yet shown.
    window.toolBarVisible = !m_toolBar->isHidden();
    window.statusBarVisible = !statusBar()->isHidden();
    return ReadFrameState(Wnd, ReadHostSnapshot(), window);
}

bool CMainFrame::OnCommand(unsigned id)
{
    auto handler = m_handlers.find(id);
    // The rule is asked again at this point because the state may have changed since the item was
    // last refreshed. False means that nothing ran.
    if (handler == m_handlers.end() || !IsCommandEnabled(id, CurrentState(), m_policy))
        return false;
    handler->second();
    UpdateCommandUI();
    return true;
}

void CMainFrame::RunCommandHandler(unsigned id)
{
    auto handler = m_handlers.find(id);
    // A command without a handler is silently ignored.
    if (handler == m_handlers.end())
        return;
    handler->second();
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI()
{
    // Read once before the loop, so that all items are judged by the same state.
    const FrameState state = CurrentState();
    for (auto& [id, action] : m_actions) {
        // Without a handler the count is 0 and the action is disabled before its rule is asked.
        action->setEnabled(m_handlers.count(id) && IsCommandEnabled(id, state, m_policy));
        if (action->isCheckable())
            action->setChecked(IsCommandChecked(id, state));
    }
}

