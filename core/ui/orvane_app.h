// The application object of the emulator: start-up, message loop and shut-down.
#pragma once

#include <QApplication>

class COrvaneApp : public QApplication {
    Q_OBJECT
public:
    COrvaneApp(int& argc, char** argv);

    // Runs the start-up, the message loop and the shut-down; the result is the exit code.
    int Run();

    bool InitInstance();
    int ExitInstance();

private:
    bool LoadResourceLibrary();

    bool m_bResLoaded = false;
    bool m_bStarted = false;
};
