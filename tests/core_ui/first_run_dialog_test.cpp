/*
 * Answers the first-run dialog with each of its buttons and checks the result and the welcome
 * text. The dialog blocks its caller until it is closed, so PressOnOpen starts a timer beforehand
 * that acts from inside the dialog's own event loop.
 */
#include "core/ui/first_run_dialog.h"

#include "../support/string_table_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses `button` on the dialog once it is open and reports the text it showed.
void PressOnOpen(QDialogButtonBox::StandardButton button, QString& shownText)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, button, &shownText] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The timer fires every 10 ms and tries again until the dialog is open; it is stopped only
        // after the click.
        if (!dialog)
            return;
        shownText = dialog->findChild<QLabel*>()->text();
        dialog->findChild<QDialogButtonBox*>()->button(button)->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

TEST(FirstRunDialog, OkCreatesASessionAndCancelDoesNot)
{
    ASSERT_TRUE(LoadSourceStringTable());
    const QString welcome = QString::fromStdString(*LoadResString(61441));
    QString shown;
    PressOnOpen(QDialogButtonBox::Ok, shown);
    EXPECT_TRUE(RunFirstRunDialog(nullptr));
    EXPECT_EQ(shown, welcome);
    PressOnOpen(QDialogButtonBox::Cancel, shown);
    EXPECT_FALSE(RunFirstRunDialog(nullptr));
}

} // namespace
