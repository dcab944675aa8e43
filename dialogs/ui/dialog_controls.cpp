#include "dialogs/ui/dialog_controls.h"

#include "platform/string_table.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<QDialog> g_openDialog;

} // namespace

QString ResText(unsigned id) { return QString::fromStdString(LoadResString(id).value_or("")); }

QDialogButtonBox* OkCancelButtons(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    Control(buttons->button(QDialogButtonBox::Ok), 1);
    Control(buttons->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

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
