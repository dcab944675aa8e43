/*
 * Runs a CUPS daemon of the tests' own in a temporary directory, with two queues whose backend
 * keeps each job as files where a printer would print it. Start writes the configuration, launches
 * cupsd and points CUPS_SERVER at its socket, so CUPS clients in this process and its children
 * reach this daemon and not the system's. Tests then print as usual and read the result through
 * JobCount and WaitForJob. SharedPrivateCups starts the daemon on first use; a failed start is
 * kept as an error text for the fixtures to assert on. The last two functions reset Wnd to a
 * session on queue "Second".
 */
#include "private_cups.h"

#include "printer/printer_properties.h"

#include "core/wnd_data.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare environ. It is passed to posix_spawn, so the daemon
// inherits the test's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsExecDir = "/usr/lib/cups/daemon";

// The backend: with no arguments it lists itself; otherwise it keeps the document (argument 6
// or standard input) as <job>.pdf and the queue, title and copies as <job>.args.
constexpr const char* kCaptureBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Job capture"'; exit 0; }
out=${DEVICE_URI#capture:}
cat "${6:-/dev/stdin}" > "$out/$1.part" || exit 1
printf '%s\n%s\n%s\n' "$PRINTER" "$3" "$4" > "$out/$1.args"
mv "$out/$1.part" "$out/$1.pdf"
)";

// The stream is a temporary, destroyed at the end of the statement, so the file is written and
// closed before cupsd reads it.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Polls done every 20 ms. The condition is tested before the clock, so one that already holds
// returns true without a sleep, even with a timeout of 0.
bool Wait(const std::function<bool()>& done, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

// Runs a shell command and returns its standard output up to the end. The exit status is dropped
// and a failed popen gives an empty string, so callers judge by the text and add 2>&1 when they
// want the error messages in it.
std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

PrivateCups::PrivateCups()
{
    // Start leaves its own message for the failures it knows; the general text is set only when
    // there is none.
    if (!Start() && m_error.empty())
        m_error = "cupsd did not start";
}

PrivateCups::~PrivateCups()
{
    // Needs a real process id: kill with 0 or -1 would signal a whole group of processes. The wait
    // that follows reaps the daemon before the members, its directory among them, are destroyed.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool PrivateCups::Start()
{
    if (::access(kCupsd, X_OK) != 0 || ::access(kCupsExecDir, R_OK) != 0) {
        m_error = "cupsd is not installed: run scripts/install-deps";
        return false;
    }
    const fs::path root = m_dir.path();
    for (const char* sub : {"bin/backend", "spool", "tmp", "cache", "state", "log", "jobs"})
        fs::create_directories(root / sub);
    // ServerBin is set to this bin folder, where cupsd looks for both daemon and backend programs.
    // The link supplies the installed helpers, while the backend folder holds the capture script
    // alone.
    fs::create_directory_symlink(kCupsExecDir, root / "bin/daemon");
    WriteText(root / "bin/backend/capture", kCaptureBackend);
    ::chmod((root / "bin/backend/capture").c_str(), 0700); // run as the daemon's own user
    // A path in Listen and in CUPS_SERVER means a Unix domain socket, so no TCP port is needed
    // that another daemon could already hold.
    const std::string sock = (root / "cups.sock").string();
    WriteText(root / "cupsd.conf", "Listen " + sock + "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    const std::string r = root.string();
    // Every path that the daemon writes to lies under the temporary root; only DataDir is the
    // installed one, which is read.
    WriteText(root / "cups-files.conf", "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r +
                                            "/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nServerBin " +
                                            r + "/bin\nDataDir /usr/share/cups\nAccessLog " + r +
                                            "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
                                            "/log/page_log\n");
    // The backend cuts "capture:" off this URI and gets the jobs folder. Both queues share it, so
    // a job's queue is known only from the name in its .args file.
    const std::string queue = "DeviceURI capture:" + r + "/jobs\nState Idle\nAccepting Yes\nShared No\n";
    WriteText(root / "printers.conf",
              "<DefaultPrinter Capture>\n" + queue + "</DefaultPrinter>\n<Printer Second>\n" + queue + "</Printer>\n");

    // posix_spawn takes mutable char pointers, so the arguments are kept in local strings that
    // live until the call has returned.
    std::string conf = (root / "cupsd.conf").string(), files = (root / "cups-files.conf").string();
    std::string cupsd = kCupsd, f = "-f", c = "-c", s = "-s";
    // -f keeps cupsd in the foreground. Without it the daemon would fork away, and m_pid would
    // name a process that has already ended.
    char* argv[] = {cupsd.data(), f.data(), c.data(), conf.data(), s.data(), files.data(), nullptr};
    if (::posix_spawn(&m_pid, kCupsd, nullptr, nullptr, argv, environ) != 0) {
        // Marks that there is no process, so the destructor neither signals nor waits.
        m_pid = -1;
        m_error = "cupsd could not be started";
        return false;
    }
    ::setenv("CUPS_SERVER", sock.c_str(), 1);
    // The process exists before its socket answers, so lpstat is asked for up to 20 seconds. It
    // finds the daemon through the CUPS_SERVER set just before, and LC_ALL=C keeps the answer in
    // the English that is searched for.
    const bool up = Wait([] { return CommandOutput("LC_ALL=C lpstat -r 2>/dev/null").find("is running") != std::string::npos; },
                         20000);
    if (!up)
        m_error = "cupsd did not answer: " + CommandOutput("cat " + r + "/log/error_log");
    return up;
}

// Counts only .pdf files. A job still being received is a .part file and does not count yet.
int PrivateCups::JobCount() const
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(m_dir.path() / "jobs"))
        n += e.path().extension() == ".pdf";
    return n;
}

std::optional<CapturedJob> PrivateCups::WaitForJob(int id, int timeoutMs) const
{
    const fs::path jobs = m_dir.path() / "jobs";
    const fs::path pdf = jobs / (std::to_string(id) + ".pdf");
    // The backend renames .part to .pdf as its last step, after writing .args. Once the .pdf
    // exists, both files are therefore complete.
    if (!Wait([&] { return fs::exists(pdf); }, timeoutMs))
        return std::nullopt;
    std::ifstream args(jobs / (std::to_string(id) + ".args"));
    CapturedJob job;
    job.pdf = pdf.string();
    // The lines are read in the order in which the backend prints them: queue, title, copies.
    std::getline(args, job.queue);
    std::getline(args, job.title);
    std::getline(args, job.copies);
    return job;
}

PrivateCups& SharedPrivateCups()
{
    // Built on the first call and destroyed at program exit, so the tests of one process share a
    // daemon and its job numbers go on from test to test.
    static PrivateCups cups;
    return cups;
}

// Resets Wnd to a print-screen setup whose name and block both say "Second". The reset does not
// free an earlier block, and the new one belongs to the caller, whose TearDown deletes it.
void PrintScreenOnSecondQueue(int orientation)
{
    Wnd = CWndData{};
    Wnd.nSessionType = 2;
    SetText(Wnd.szPrintScreenPrinterName, "Second");
    Wnd.nPrintScreenCopies = 1;
    Wnd.nPrintScreenOrientation = orientation;
    NewPrinterProperties(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize, "Second", 1, orientation);
}

// Sets the printer fields but makes no block; a fixture that needs one builds it after this call,
// because the reset would drop it.
void PrinterSessionOnSecondQueue()
{
    Wnd = CWndData{};
    SetText(Wnd.szPrintTo, "Printer");
    SetText(Wnd.szPrinterName, "Second");
    Wnd.nPrinterCopies = 1;
    Wnd.nSessionType = 1;
}
