// The tray icon of a printer instance: the job state as icon and tip; a double click shows
// the printer window. Where the desktop has no tray the window stays minimised instead.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

class CPrinterTrayIcon : public QObject {
public:
    explicit CPrinterTrayIcon(QObject* parent = nullptr);
    // Whether the desktop shows tray icons.
    static bool Available();

private:
    void Refresh();

    QSystemTrayIcon m_icon;
    QTimer m_poll;
    int m_state = -1;
};
