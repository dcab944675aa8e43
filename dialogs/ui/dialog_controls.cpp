/*
 * Builds the common button box and remembers which settings dialog is running, so that other code
 * can cancel it.
 */
#include "dialogs/ui/dialog_controls.h"

#include "platform/string_table.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Becomes null by itself if the dialog is destroyed.
QPointer<QDialog> g_openDialog;

} // namespace

QString ResText(unsigned id) { return QString::fromStdString(LoadResString(id).value_or("")); }

QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool okAccepts)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    Control(buttons->button(QDialogButtonBox::Ok), 1)->setDefault(true);
    Control(buttons->button(QDialogButtonBox::Cancel), 2);
    if (okAccepts)
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

int RunSettingsDialog(QDialog& dialog)
{
    // A nested run puts the outer dialog back afterwards, or null if that one has gone meanwhile.
    QPointer<QDialog> outer = g_openDialog;
    g_openDialog = &dialog;
    const int result = dialog.exec();
    g_openDialog = outer;
    return result;
}

void CancelOpenSettingsDialog()
{
    // A dialog already hidden has ended and is left alone.
    if (g_openDialog && g_openDialog->isVisible())
        g_openDialog->reject();
}
