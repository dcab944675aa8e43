#include "automation/ui/macro_ui_peers.h"

#include "automation/macro_ui.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// A per-process timer and a nested loop: the window repaints and takes input meanwhile.
void WaitDelay(std::uint32_t milliseconds)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(milliseconds));
    loop.exec();
}

} // namespace

void InstallMacroUiPeers()
{
    MacroUi().WaitDelay = WaitDelay;
}
