/*
 * Polls the print job state twice a second, swaps the tray icon and tip when it differs from the
 * last one shown, and posts a double click to the frame as a tray message.
 */
#include "printer/ui/printer_tray_icon.h"

#include "core/print_job_state.h"
#include "platform/ui_sink.h"
#include "printer/printer_tray_tip.h"
#include "terminal/messages.h"

#include <QIcon>

namespace {
constexpr int kPollMs = 500;
} // namespace

CPrinterTrayIcon::CPrinterTrayIcon(QObject* parent) : QObject(parent)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            UiSink().Post(UiTarget::Frame, WMU_TRAYICONNOTIFY, 0, WM_LBUTTONDBLCLK);
    });
    connect(&m_poll, &QTimer::timeout, this, [this] { Refresh(); });
    // Gives the icon its picture before show(), instead of leaving it blank until the first timer
    // tick.
    Refresh();
    m_icon.show();
    m_poll.start(kPollMs);
}

bool CPrinterTrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void CPrinterTrayIcon::Refresh()
{
    const int state = PrintJobState();
    if (state == m_state)
        return;
    m_state = state;
    m_icon.setIcon(QIcon(QString(":/OrvaneRes/icons/%1.png").arg(PrinterTrayIconId(state))));
    m_icon.setToolTip(QString::fromLatin1(PrinterTrayTip(state).c_str()));
}
