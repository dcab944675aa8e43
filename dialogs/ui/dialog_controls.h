// Shared pieces of the settings dialogs: controls named after their ids, texts of the
// string table, and the one settings dialog that runs at a time, which a close of the main
// window ends as Cancel first.
#pragma once

#include "core/ui/window_helpers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

// Object name and accessible name "ctl<id>"; the control's help is string HelpIdOf(id).
template <class W>
W* Control(W* widget, unsigned id)
{
    const QString name = QStringLiteral("ctl%1").arg(id);
    widget->setObjectName(name);
    widget->setAccessibleName(name);
    SetControlHelp(widget, id);
    return widget;
}

QString ResText(unsigned id);

// OK (control 1, the default button) and Cancel (control 2): Cancel rejects the dialog, OK
// accepts it unless the caller checks first (`okAccepts` false: OK is the caller's).
QDialogButtonBox* OkCancelButtons(QDialog* dialog, bool okAccepts = true);

// Runs the dialog modally as the open settings dialog; its result.
int RunSettingsDialog(QDialog& dialog);
// Ends the open settings dialog, if any, as Cancel (its reject runs now).
void CancelOpenSettingsDialog();
