// The application object of the emulator: start-up, message loop and shut-down.
#pragma once

#include "core/ui/qt_ui_sink.h"
#include "printer/printer_control.h"
#include "printer/ui/cups_print_device.h"
#include "printer/ui/printer_tray_icon.h"

#include <QApplication>
#include <cstdint>
#include <memory>

class CMainFrame;
class CAutomationBus;

class COrvaneApp : public QApplication {
    Q_OBJECT
public:
    COrvaneApp(int& argc, char** argv);
    ~COrvaneApp() override;

    // Runs the start-up, the message loop and the shut-down; the result is the exit code,
    // non-zero when the start-up failed.
    int Run();

    // Clears the presentation space; called before InitInstance and again by the second
    // phase once the session file is loaded.
    bool InitApplication();
    bool InitInstance();
    bool InitSessionAtStartup();
    int ExitInstance(int loopResult);
    void CheckRegistryTraceSwitch();
    void UpdateWindowTitle();

private:
    bool LoadResourceLibrary();
    void UnloadResourceLibrary();
    void StartTestQuitTimer();
    void ShowFrameAtStart();
    void OfferSessionAtStart();
    bool NewSessionAtStart();
    void SessionFileLoaded();
    void ChosenSessionFileLoaded();
    void CloseTraceFiles();
    void StartPrinterInstanceControl();

    CQtUiSink m_sink;
    CupsPrintDevice m_printDevice; // used on the printer thread
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<CAutomationBus> m_automation; // instances started for automation
    std::unique_ptr<CPrinterControl> m_printerControl; // a printer instance's display link
    std::unique_ptr<CPrinterTrayIcon> m_trayIcon;
    bool m_bResLoaded = false;
    bool m_bQuitRequested = false;
    bool m_bShowHidden = false;
};
