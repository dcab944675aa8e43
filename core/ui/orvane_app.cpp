/*
 * Brings the emulator up, runs the Qt message loop and takes everything down again. Run() installs
 * the hooks of the other modules, InitInstance() loads the string table, creates the main frame
 * and picks a session file, and ExitInstance() releases things in a fixed order, also after a
 * failed start. Much of the state is shared through the global Wnd, such as the frame's window,
 * the session file name and the loaded flag. A file picked in the open dialog or made by the
 * wizard is turned into file argument 1, so that it starts its session the same way as one from
 * the command line.
 */
#include "core/ui/orvane_app.h"

#include "automation/file_transfer.h"
#include "automation/host_wait.h"
#include "automation/macro_hooks.h"
#include "automation/ui/automation_bus.h"
#include "automation/ui/macro_ui_peers.h"
#include "core/audit_log.h"
#include "core/command_line.h"
#include "core/core_peers.h"
#include "core/message_box.h"
#include "core/policy.h"
#include "core/product_name.h"
#include "core/registry.h"
#include "core/session_file.h"
#include "core/system_version.h"
#include "core/trace_switch.h"
#include "host/session_trace_files.h"
#include "core/ui/first_run_dialog.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/startup_parts.h"
#include "core/version_info.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "core/wnd_defaults.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/resource_file.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"
#include "host/presentation_space.h"
#include "host/fmi_binding.h"
#include "host/session.h"
#include "host/sna_session.h"
#include "printer/associated_printer.h"
#include "printer/printer_session.h"
#include "terminal/status_bar.h"
#include "terminal/ui/main_frame.h"

#include <QFile>
#include <QFontDatabase>
#include <QResource>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr const char* kResourceFile = "OrvaneRes.rcc";
constexpr const char* kOiaFontFile = "qmkoia.ttf";

std::string ResourcePath() { return ProgramDir() + kResourceFile; }

// The name is looked up below the library's own prefix: "strings.txt" is read from
// ":/OrvaneRes/strings.txt". An entry that cannot be opened gives nullopt, which
// LoadResourceLibrary() treats as a failed load.
std::optional<std::string> ReadQtResource(const std::string& name)
{
    QFile file(QString::fromStdString(":/OrvaneRes/" + name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

std::vector<std::string> ArgumentBytes(const QStringList& args)
{
    std::vector<std::string> out;
    for (const QString& a : args)
        out.push_back(QFile::encodeName(a).toStdString());
    return out;
}

std::string FirstCommandLineFile()
{
    std::string file;
    GetCommandLineFile(file, 1);
    return file;
}

} // namespace

COrvaneApp::COrvaneApp(int& argc, char** argv) : QApplication(argc, argv)
{
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { m_sink.SetQuitting(); });
}

COrvaneApp::~COrvaneApp()
{
    // After ExitInstance() both pointers are already null and this does nothing. The bus was built
    // on the frame, so it goes first.
    m_automation.reset();
    delete m_frame;
}

bool COrvaneApp::LoadResourceLibrary()
{
    if (!QResource::registerResource(QString::fromStdString(ResourcePath())))
        return false;
    auto strings = ReadQtResource("strings.txt");
    if (!strings || !LoadStringTable(*strings)) {
        // The registration is undone here, because m_bResLoaded stays false and
        // UnloadResourceLibrary() would skip it.
        QResource::unregisterResource(QString::fromStdString(ResourcePath()));
        return false;
    }
    SetResourceReader(ReadQtResource);
    return true;
}

void COrvaneApp::UnloadResourceLibrary()
{
    if (!m_bResLoaded)
        return;
    SetResourceReader({});
    QResource::unregisterResource(QString::fromStdString(ResourcePath()));
    m_bResLoaded = false;
}

// ORVANE_QUIT_AFTER_MS=<n>: for unattended tests, the program closes its boxes and windows
// every n milliseconds and quits. Instances it starts (an associated printer) do not inherit it.
void COrvaneApp::StartTestQuitTimer()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVANE_QUIT_AFTER_MS", &ok);
    qunsetenv("ORVANE_QUIT_AFTER_MS");
    if (!ok || ms <= 0)
        return;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // The flag covers a timeout during start-up, inside a modal box's own loop: quit() has no
        // effect before exec() runs, so Run() checks the flag and skips the loop. The timer
        // repeats because one closed box may be followed by another; with a value of 500 that one
        // is closed at a later 500 ms tick.
        m_bQuitRequested = true;
        if (QWidget* modal = activeModalWidget())
            modal->close();
        if (Wnd.bPrinterInstance && m_frame)
            m_frame->DoClose(); // its window's close only hides it
        closeAllWindows();
        quit();
    });
    timer->start(ms);
}

bool COrvaneApp::InitApplication()
{
    PS.Clear(false);
    return true;
}

// The order matters: the strings come before anything that shows one, CheckPrinterSwitch() before
// the tests of Wnd.bPrinterInstance, and m_bShowHidden before ShowFrameAtStart() reads it. A false
// result makes Run() skip the loop and return 1.
bool COrvaneApp::InitInstance()
{
    StartTestQuitTimer();
    m_bResLoaded = LoadResourceLibrary();
    if (!m_bResLoaded) {
        const std::string text = std::string("Failed to load ") + kResourceFile + ".";
        std::fprintf(stderr, "%s\n", text.c_str());
        ShowMessageBox(nullptr, text, ProductName, MB_OK | MB_ICONSTOP);
        return false;
    }
    DetectSystemVersion();
    InitAuditLock();
    CaptureCommandLine(ArgumentBytes(arguments()));
    InitWndDefaults(false);
    InstallFileTransferHooks();
    InstallMacroHooks();
    m_frame = new CMainFrame(IsPolicyDisabled);
    // Readers cast this back to QWidget*, so the QWidget base pointer must be what is stored, not
    // the CMainFrame one.
    Wnd.hWnd = static_cast<QWidget*>(m_frame);
    CheckPrinterSwitch();
    if (!Wnd.bPrinterInstance)
        m_frame->StartHllapiServer();
    Wnd.bHllapiMode = CheckHllapiSwitch();
    UpdateWindowTitle();
    m_bShowHidden = Wnd.bPrinterInstance;
    std::string file;
    // With a file argument the frame is neither placed nor shown yet; a normal display instance
    // shows it at the end, after the session file has been loaded.
    if (!GetCommandLineFile(file, 1))
        ShowFrameAtStart();
    SetFirstTime();
    if (Wnd.nSessionType == 2 && !Wnd.bPrinterInstance)
        m_frame->SetupMenu();
    // The address is handed over, not a copy; the device is a member, so it is still there when
    // ExitInstance() calls RemovePrinter().
    InstallPrinter(&m_printDevice);
    if (!InitSessionAtStartup())
        return false;
    if (Wnd.bPrinterInstance)
        StartPrinterInstanceControl();
    if (Wnd.bStartedByOle) {
        m_automation = std::make_unique<CAutomationBus>(*m_frame);
        // A failure is only reported: the program runs on without the names, and the start-up
        // counts as successful.
        if (!m_automation->Start())
            std::fprintf(stderr, "The automation names could not be had on the session bus.\n");
        return true;
    }
    if (!m_bShowHidden) {
        m_frame->show();
        if (m_frame->isActiveWindow())
            m_frame->setFocus();
    }
    return true;
}

// The display instance steers this printer over its control socket; the tray icon, or the
// minimised window where there is no tray, lets the user reach it.
void COrvaneApp::StartPrinterInstanceControl()
{
    m_printerControl = std::make_unique<CPrinterControl>([](unsigned msg) { UiSink().Post(UiTarget::Frame, msg); });
    if (CPrinterTrayIcon::Available())
        m_trayIcon = std::make_unique<CPrinterTrayIcon>();
    else
        m_frame->showMinimized();
}

void COrvaneApp::ShowFrameAtStart()
{
    m_frame->PlaceForStart();
    if (!m_bShowHidden)
        m_frame->show();
}

void COrvaneApp::SessionFileLoaded()
{
    SetAuditFileName();
    Wnd.bSessionLoaded = 1;
    Wnd.bClosing = 0;
}

// A file chosen in the dialog or made by the wizard becomes file argument 1.
void COrvaneApp::ChosenSessionFileLoaded()
{
    PrependCommandLineFile(Wnd.szSessionFile);
    ResolveSessionFileName(FirstCommandLineFile().c_str());
    SessionFileLoaded();
}

bool COrvaneApp::NewSessionAtStart()
{
    std::string path;
    if (!StartupCreateNewSession(path))
        return false;
    SetText(Wnd.szSessionFile, path);
    if (!LoadSessionFile(Wnd.szSessionFile)) {
        // SaveSessionFile() takes an empty name as "no file yet", so a file that failed to load
        // must not stay here as a target for saving.
        Wnd.szSessionTitle[0] = Wnd.szSessionFile[0] = '\0';
        return false;
    }
    ChosenSessionFileLoaded();
    return true;
}

void COrvaneApp::OfferSessionAtStart()
{
    StartupOffer offer;
    offer.firstRun = StartupIsFirstRun();
    offer.newSessionDisabled = IsPolicyDisabled(100);
    offer.runFirstRunDialog = [this] { return RunFirstRunDialog(m_frame); };
    offer.newSession = [this] { return NewSessionAtStart(); };
    offer.askNewSession = [] { return MsgBox(MB_YESNO | MB_ICONQUESTION, 61204) == IDYES; };
    offer.openSession = [this] {
        Wnd.bSessionLoaded = 0;
        // The dialog's result is ignored; Wnd.szSessionFile, cleared at the start of
        // InitSessionAtStartup(), tells whether a file was chosen.
        DoFileOpenDialog(m_frame, kOpenSession, nullptr, false);
        if (Wnd.szSessionFile[0] == '\0')
            return false;
        if (!LoadSessionFile(Wnd.szSessionFile)) {
            Wnd.szSessionTitle[0] = Wnd.szSessionFile[0] = '\0';
            // True although the load failed: a file was chosen, so the user is not also asked
            // about a new session.
            return true;
        }
        if (auto* view = static_cast<QWidget*>(Wnd.hWndView))
            view->repaint();
        ChosenSessionFileLoaded();
        return true;
    };
    OfferSessionAtStartup(offer);
}

bool COrvaneApp::InitSessionAtStartup()
{
    Wnd.szSessionTitle[0] = Wnd.szSessionFile[0] = '\0';
    QFontDatabase::addApplicationFont(QString::fromStdString(ProgramDir() + kOiaFontFile));
    CheckAutomationSwitch();
    CreateUserDirectories();
    std::string file;
    if (GetCommandLineFile(file, 1) && ResolveSessionFileName(file.c_str())) {
        if (LoadSessionFile(Wnd.szSessionFile))
            SessionFileLoaded();
        else
            Wnd.szSessionTitle[0] = Wnd.szSessionFile[0] = '\0';
    }
    if (!Wnd.bSessionLoaded && !Wnd.bStartedByOle)
        OfferSessionAtStart();
    ReadVersionInfo();
    CheckRegistryTraceSwitch();
    if (Wnd.nConnection == 0)
        StartupBindSnaClient();
    InitApplication();
    if (Wnd.bStartedByOle)
        CSession::StartSession("", true);
    else if (Wnd.bSessionLoaded)
        CSession::StartSession(FirstCommandLineFile(), false);
    CStatusBarTools::StatusBar_Connection();
    m_frame->setAcceptDrops(true);
    m_frame->ApplyFont(false);
    return true;
}

// The leading :: picks the free function; without it the method would call itself endlessly.
void COrvaneApp::CheckRegistryTraceSwitch() { ::CheckRegistryTraceSwitch(); }

void COrvaneApp::UpdateWindowTitle() { ::UpdateWindowTitle(); }

void COrvaneApp::CloseTraceFiles()
{
    CloseTNTraceFile();
    CloseTraceFile();
}

// Also runs after a failed InitInstance(), when m_frame may still be null and the resource library
// not loaded; delete and UnloadResourceLibrary() both accept that. The session goes first, then
// the printer and the automation, and only later the frame they work with. The loop's result
// passes through unchanged.
int COrvaneApp::ExitInstance(int loopResult)
{
    if (Wnd.bTrace)
        WriteAuditLog("Entering COrvaneApp::ExitInstance()...");
    setOverrideCursor(Qt::WaitCursor);
    m_printerControl.reset();
    if (Session && Wnd.bTrace)
        WriteAuditLog("Calling Session->UnInitialize() from WinMain");
    DestroySession(); // an SNA session has ended the client and joined its thread
    RemovePrinter();  // after the session's threads: the open job ends
    m_automation.reset();
    RemoveHostWait();
    EndAssociatedPrinter(); // its last message (close) is delivered
    m_trayIcon.reset();
    CloseTraceFiles();
    UnloadFmiInterface();
    CloseMutexHandle(Wnd.hPaintMutex);
    CloseMutexHandle(Wnd.hHostUpdateMutex);
    delete m_frame;
    m_frame = nullptr;
    // The sink tests this pointer before it sets a title, so it must not outlive the frame.
    Wnd.hWnd = nullptr;
    FreeDevModeBlocks();
    if (Wnd.bTrace)
        WriteAuditLog("Orvane Terminated");
    CloseAuditFile();
    DeleteAuditLock();
    UnloadResourceLibrary();
    TerminateChild(Wnd.hKeyMapProcess); // the viewer, while it is still our child
    restoreOverrideCursor();
    return loopResult;
}

int COrvaneApp::Run()
{
    InstallCoreHostPeers();
    InstallSnaPeers();
    InstallSessionTraces();
    InstallMacroUiPeers();
    InstallHostWait();
    InstallAssociatedPrinter();
    InitApplication();
    const bool started = InitInstance();
    int loopResult = 0;
    if (started && !m_bQuitRequested)
        loopResult = exec();
    const int result = ExitInstance(loopResult);
    return started ? result : 1;
}
