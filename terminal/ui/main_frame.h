// The one top-level window of the emulator: menu, tool bar and status bar made from the
// command table and the resource file, the terminal view as its client, the frame's private
// messages, the close sequence and the fitting of the frame to the screen.
#pragma once

#include "core/ui/startup_frame.h"
#include "core/ui/ui_receiver.h"
#include "terminal/close_sequence.h"
#include "terminal/ui/frame_hosts.h"
#include "terminal/commands.h"
#include "terminal/font_fit.h"
#include "terminal/window_placement.h"

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CTerminalView;
class QAction;
class QLabel;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public IStartupFrame, public IUiReceiver {
    Q_OBJECT
public:
    explicit CMainFrame(PolicyQuery policy);
    ~CMainFrame() override;

    CTerminalView* View() const { return m_view; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QAction* CommandAction(unsigned id) const;
    QLabel* StatusPane(int pane) const;

    // Menu 102 (printer session) or 127 (display session); tool bar 140 or 127.
    void SetupMenu() override;
    void LoadSessionToolBar();
    // Icon 146 for a printer session or a printer instance, else 127.
    void SetFrameIcons();
    void ShowToolBar(bool show);
    void ShowStatusBar(bool show);

    // The loaded configuration on the window: bars, fonts, a fresh screen, shown.
    void ApplyConfiguration();

    // Pane 0: id 0 shows `text`, kIdleMessage the stored status text, any other id the
    // prompt of that string; the text is shortened to fit.
    static constexpr unsigned kIdleMessage = 0xE001;
    void OnSetMessageString(unsigned id, const std::string& text = {});
    void SetStatusText(const std::string& text);
    std::string StatusText() const;

    // Runs a command when its policy switch and its rule allow it and it has a handler.
    bool OnCommand(unsigned id);
    // Runs the command's handler without its update rule (the display's messages to its
    // printer instance, whose menu greys Connect and Disconnect).
    void RunCommandHandler(unsigned id);
    // Installs the handler of a command (an empty one removes it); a command without one
    // stays greyed.
    void SetCommandHandler(unsigned id, std::function<void()> handler);
    // Refreshes enabled and checked state of every menu item and tool-bar button.
    void UpdateCommandUI();
    FrameState CurrentState() const;

    // Frame geometry that follows the cell size.
    PixelSize CalcFrameSize(PixelSize client) const;
    void FitFrameToScreen();
    void SetDefaultFrameSize();

    WindowPlacement GetPlacement() const;
    void SetPlacement(const WindowPlacement& wp);
    // Writes the placement into the current session file, when there is one.
    void StorePlacement() const;

    void OnPrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

    // Start-up without a session file: sized for the screen at (100, 100), bars reset.
    void PlaceForStart() override;
    void ApplyFont(bool recreate) override;

    // The UI sink's traffic for the frame; its timers are the view's.
    void ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void StartTimer(unsigned id, unsigned milliseconds) override;
    void StopTimer(unsigned id) override;

    // A power event by its Windows number: logged when tracing; the suspend query
    // disconnects a connected session without questions. Always granted.
    bool OnPowerBroadcast(int event);

    // A display of another colour depth: the screen image is made anew, once per new depth.
    void OnDisplayChange(int bitsPerPixel);

    // Opens the preferences on the file-transfer program; true after OK. Installed by the
    // preferences dialog; without it a client that does not start is only reported.
    std::function<bool()> openFtpPreferences;

    // Panes 3 and 4 from the X11 key state of a key event.
    void ShowLockPanes(const class QKeyEvent& key);

    // The close sequence; closes the window when it runs to its end.
    CloseOutcome DoClose();
    void SetCloseInterceptClient(const CloseInterceptClient& client) { m_closeIntercept = client; }
    // Serves WinHLLAPI clients on this instance's socket (display instances).
    void StartHllapiServer();

protected:
    bool event(QEvent* e) override;
    // Key events of the view keep the Caps Lock and Num Lock panes current.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private Q_SLOTS:
    // The login manager's notice before the system sleeps (true) and after it woke (false).
    void OnPrepareForSleep(bool sleeping);

private:
    class CloseActions;

    CloseOutcome RunClose();
    void ResizeFrame(PixelSize size);
    void LockFrameSize(bool locked);
    void CreateStatusBar();
    void CreateCommandActions();
    void InstallOwnHandlers();
    void OpenSessionFile(unsigned command);
    void StartFtpClient();
    void BuildMenu(QMenu* menu, const std::vector<struct MenuNode>& nodes);
    void OnToolBarMoved();
    void ToggleBar(QWidget* bar, void (CMainFrame::*show)(bool));
    void ShowStatusPanes();
    FrameDecor Decor() const;

    PolicyQuery m_policy;
    CFrameSessionFileHost m_sessionFileHost{*this};
    CTerminalView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_panes[5] = {};
    std::map<unsigned, QAction*> m_actions;
    std::map<unsigned, std::function<void()>> m_handlers;
    CloseInterceptClient m_closeIntercept;
    std::unique_ptr<class CHllapiService> m_hllapi;
    bool m_activated = false;
    bool m_closeApproved = false;
    int m_lastToolBarArea = -1;
    bool m_lastToolBarFloating = false;
};

// The frame and the view of `Wnd.hWnd` and `Wnd.hWndView`; nullptr when there is none.
CMainFrame* MainFrame();
CTerminalView* TerminalView();

// The frame of `Wnd.hWnd` fitted to the screen, or given the default client size.
void FitFrameToScreen();
void SetDefaultFrameSize();
