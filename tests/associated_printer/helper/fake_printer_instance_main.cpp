// A stand-in printer instance: appends its arguments, then each control message it gets, to
// $FAKE_PRINTER_LOG, one line each, and ends after the close message. With
// FAKE_PRINTER_SILENT set it never listens and waits to be ended.
#include "printer/printer_control.h"
#include "terminal/messages.h"

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* logName = std::getenv("FAKE_PRINTER_LOG");
    if (!logName)
        return 2;
    std::ofstream log(logName, std::ios::app);
    for (int i = 1; i < argc; ++i)
        log << "arg " << argv[i] << '\n';
    log.flush();
    if (std::getenv("FAKE_PRINTER_SILENT")) {
        for (;;)
            ::pause();
    }
    std::mutex lock;
    std::condition_variable closed;
    bool done = false;
    CPrinterControl control([&](unsigned msg) {
        std::lock_guard<std::mutex> guard(lock);
        log << "msg " << msg << std::endl;
        done = done || msg == WMU_ASSOCPRINTERCLOSE;
        closed.notify_all();
    });
    if (!control.Listening())
        return 1;
    std::unique_lock<std::mutex> wait(lock);
    closed.wait(wait, [&] { return done; });
    return 0;
}
