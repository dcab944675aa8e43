#include "printer/ui/print_screen_command.h"

#include "core/wnd_data.h"
#include "printer/print_screen.h"
#include "printer/ui/print_screen_printer.h"

#include <QCursor>
#include <QGuiApplication>

void DoPrintScreen()
{
    if (!Wnd.bPrintScreenToFile) {
        PrintScreenOnPrinter();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    PrintScreenToFile();
    QGuiApplication::restoreOverrideCursor();
}
