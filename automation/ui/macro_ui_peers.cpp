#include "automation/ui/macro_ui_peers.h"

#include "automation/macro_ui.h"
#include "automation/ui/file_transfer_dialogs.h"
#include "automation/ui/macro_dialogs.h"
#include "core/wnd_data.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {

// A per-process timer and a nested loop: the window repaints and takes input meanwhile.
void WaitDelay(std::uint32_t milliseconds)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end the delay 5% early
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(milliseconds));
    loop.exec();
}

QWidget* MainWindow() { return static_cast<QWidget*>(Wnd.hWnd); }

} // namespace

void InstallMacroUiPeers()
{
    MacroUiPeers& ui = MacroUi();
    ui.WaitDelay = WaitDelay;
    ui.RunSaveDialog = [] { return RunSaveMacroDialog(MainWindow()); };
    ui.RunPlayDialog = [] { return RunPlayMacroDialog(MainWindow()); };
    ui.RunManagerDialog = [] { RunMacroManagerDialog(MainWindow()); };
    ui.RunTransfer = [](const FileTransferBlock& block) { RunMacroTransfer(MainWindow(), block); };
}
