// Shared pieces of the settings dialogs: controls named after their ids, texts of the
// string table, and the one settings dialog that runs at a time, which a close of the main
// window ends as Cancel first.
#pragma once

#include <QDialog>
#include <QString>

// Object name and accessible name "ctl<id>".
template <class W>
W* Control(W* widget, unsigned id)
{
    const QString name = QStringLiteral("ctl%1").arg(id);
    widget->setObjectName(name);
    widget->setAccessibleName(name);
    return widget;
}

QString ResText(unsigned id);

class QDialogButtonBox;
// OK (id 1) and Cancel (id 2) for `dialog`; Cancel rejects it, OK is the caller's.
QDialogButtonBox* OkCancelButtons(QDialog& dialog);

// Runs the dialog modally as the open settings dialog; its result.
int RunSettingsDialog(QDialog& dialog);
// Ends the open settings dialog, if any, as Cancel (its reject runs now).
void CancelOpenSettingsDialog();
