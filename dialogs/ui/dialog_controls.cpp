#include "dialogs/ui/dialog_controls.h"

#include "platform/string_table.h"

#include <QPointer>

namespace {

QPointer<QDialog> g_openDialog;

} // namespace

QString ResText(unsigned id) { return QString::fromStdString(LoadResString(id).value_or("")); }

int RunSettingsDialog(QDialog& dialog)
{
    QPointer<QDialog> outer = g_openDialog;
    g_openDialog = &dialog;
    const int result = dialog.exec();
    g_openDialog = outer;
    return result;
}

void CancelOpenSettingsDialog()
{
    if (g_openDialog && g_openDialog->isVisible())
        g_openDialog->reject();
}
