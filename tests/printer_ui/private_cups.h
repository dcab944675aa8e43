// A CUPS daemon of the test's own, on a socket in a temporary folder: queues "Capture" (the
// default) and "Second", both on a backend that keeps each job's document and its job
// attributes in the folder's "jobs" sub-folder. CUPS_SERVER points this process at it.
#pragma once

#include "tests/support/temp_dir.h"

#include <optional>
#include <string>

struct CapturedJob {
    std::string pdf;   // path of the job's document
    std::string queue; // the queue it was printed on
    std::string title;
    std::string copies;
};

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the daemon runs, else why it does not.
    const std::string& Error() const { return m_error; }
    // Jobs the backend has finished.
    int JobCount() const;
    // Waits for job `id` to reach the backend.
    std::optional<CapturedJob> WaitForJob(int id, int timeoutMs = 20000) const;
    const TempDir& Folder() const { return m_dir; }

private:
    bool Start();

    TempDir m_dir;
    int m_pid = -1;
    std::string m_error;
};

// The one daemon of the test program: the CUPS library keeps the first server it was
// pointed at, so every suite prints through the same daemon.
PrivateCups& SharedPrivateCups();

// Wnd anew as an SCS printer session printing on the queue "Second", one copy.
void PrinterSessionOnSecondQueue();
// Wnd anew as a display session whose print screen prints one copy on the queue "Second"
// in `orientation`, with its properties block.
void PrintScreenOnSecondQueue(int orientation);

// The standard output of a shell command line.
std::string CommandOutput(const std::string& command);
