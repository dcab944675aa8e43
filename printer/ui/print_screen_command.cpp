/*
 * Sends the screen to the printer or to a file. The wait cursor is set here for the file only, as
 * PrintScreenOnPrinter sets its own.
 */
#include "printer/ui/print_screen_command.h"

#include "core/wnd_data.h"
#include "printer/print_screen.h"
#include "printer/ui/print_screen_printer.h"

#include <QCursor>
#include <QGuiApplication>

#include <utility>

void DoPrintScreen()
{
    if (!Wnd.bPrintScreenToFile) {
        PrintScreenOnPrinter();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool waiting = true;
    // The exchange restores the cursor once, however often this is called.
    const auto normalCursor = [&waiting] { // before a box, too
        if (std::exchange(waiting, false))
            QGuiApplication::restoreOverrideCursor();
    };
    PrintScreenToFile(normalCursor);
    normalCursor();
}
