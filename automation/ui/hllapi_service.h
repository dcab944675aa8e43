// The WinHLLAPI server on the Qt event loop: socket notifiers for the listening socket and
// each client, the 100 ms tick of waiting requests, and the frame's commands and window.
#pragma once

#include "automation/hllapi_server.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class CMainFrame;
class QSocketNotifier;

class CHllapiService : public QObject, public IHllapiHost {
    Q_OBJECT
public:
    explicit CHllapiService(CMainFrame& frame);
    ~CHllapiService() override;

    CHllapiServer& Server() { return *m_server; }

    void Watch(int fd, bool on) override;
    void Tick(bool on) override;
    void RunCommand(unsigned id) override;
    void CloseMainWindow() override;
    void Beep() override;
    void CloseInterceptHeld(pid_t pid, std::uint32_t task) override;
    HllapiWindow Window() override;
    void ChangeWindow(const HllapiWindowChange& change) override;
    void SetWindowName(bool custom, const std::string& name) override;

private:
    CMainFrame& m_frame;
    std::map<int, QSocketNotifier*> m_notifiers;
    QTimer m_tick;
    std::unique_ptr<CHllapiServer> m_server;
};
