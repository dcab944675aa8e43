// The associated printer of a display session: a printer instance of this program started
// as the display's own child (its argument list: the printer session file and "-printer",
// no shell) and steered by its process id over that instance's control socket
// (printer/printer_control.h), never found by a window title.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class CAssociatedPrinterLink;

class CAssociatedPrinter {
public:
    // `program` is the emulator's own program file.
    explicit CAssociatedPrinter(std::string program);
    // Delivers what is still queued (a close), and ends a child that never answered.
    ~CAssociatedPrinter();
    CAssociatedPrinter(const CAssociatedPrinter&) = delete;
    CAssociatedPrinter& operator=(const CAssociatedPrinter&) = delete;

    // StartAssociatedPrinter for the display session in Wnd: a file that is no printer
    // session gets message 61273; on success Wnd.hWndAssocPrinter names the new child.
    void Start();
    // Queues WMU_ASSOCPRINTER* for the current child; it goes out once the child listens.
    void Notify(unsigned msg);
    // The current child's process id; 0 when none was started.
    pid_t ChildPid() const;

private:
    std::string m_program;
    std::unique_ptr<CAssociatedPrinterLink> m_link;
    std::vector<std::unique_ptr<CAssociatedPrinterLink>> m_retired; // finishing their close
};

// Installs the session peers StartAssociatedPrinter and NotifyAssociatedPrinter for this
// program; EndAssociatedPrinter at exit delivers the last messages.
void InstallAssociatedPrinter();
void EndAssociatedPrinter();
