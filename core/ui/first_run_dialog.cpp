/*
 * Shows a modal welcome text and returns true only when the user accepts it with OK.
 */
#include "core/ui/first_run_dialog.h"

#include "core/product_name.h"
#include "platform/string_table.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr unsigned kWelcomeText = 61441;
}

bool RunFirstRunDialog(QWidget* parent)
{
    // The dialog lives on the stack and owns its layout and widgets, so leaving the function
    // destroys them all.
    QDialog dialog(parent);
    dialog.setWindowTitle(ProductName);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QString::fromStdString(LoadResString(kWelcomeText).value_or("")), &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Blocks until the dialog closes; Escape counts as a rejection and gives false.
    return dialog.exec() == QDialog::Accepted;
}
