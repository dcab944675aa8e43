/*
 * Lets the user choose where print-screen output goes and stores the choice. The constructor
 * builds the controls and fills them from the settings; the destination buttons switch between the
 * printer and the file controls, and OK gathers them all into one PrintScreenChoice for
 * StorePrintScreenDialog. Edited printer properties wait in m_edited until then.
 * RunPrintScreenDialog runs the dialog and updates the window title when the store reports a
 * change.
 */
#include "printer/ui/print_screen_dialog.h"

#include "core/session_dialogs.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/window_helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "printer/printer_properties.h"
#include "printer/printer_settings.h"
#include "printer/ui/printer_selection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kMaxPath = 260;
constexpr int kMaxCopies = 32767;

class CDlgPrintScreen : public QDialog {
public:
    explicit CDlgPrintScreen(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("dlg4009"));
        setWindowTitle(QStringLiteral("Print Setup"));
        // Build comes first because OnInitDialog fills the controls it creates. Centring comes
        // last because it depends on the adjusted size.
        Build();
        OnInitDialog();
        InstallDialogHelp(this);
        adjustSize();
        CenterWindowInWorkArea(this, parent);
    }

    void accept() override
    {
        // The result is kept because the caller asks for it after the dialog has closed; without
        // OK it stays false.
        m_changed = StorePrintScreenDialog(Choice(), Wnd);
        QDialog::accept();
    }

    bool Changed() const { return m_changed; }

private:
    void Build()
    {
        auto* grid = new QGridLayout;
        m_toPrinter = Control(new QRadioButton(QStringLiteral("Printer"), this), 5207);
        m_toFile = Control(new QRadioButton(QStringLiteral("File"), this), 5203);
        // Printer and File share this group, while Portrait and Landscape exclude each other as
        // children of their group box, so the two choices stay independent.
        auto* destination = new QButtonGroup(this);
        destination->addButton(m_toPrinter);
        destination->addButton(m_toFile);
        m_printers = Control(new QComboBox(this), 5195);
        m_properties = Control(new QPushButton(QStringLiteral("Properties..."), this), 5196);
        m_copiesLabel = Control(new QLabel(QStringLiteral("Copies"), this), 5197);
        m_copies = Control(new QSpinBox(this), 5198);
        // Zero can be entered; the printing code raises a stored count below one to one copy.
        m_copies->setRange(0, kMaxCopies);
        m_copiesLabel->setBuddy(m_copies);
        m_orientation = Control(new QGroupBox(QStringLiteral("Orientation"), this), 5200);
        m_portrait = Control(new QRadioButton(QStringLiteral("Portrait"), m_orientation), 5201);
        m_landscape = Control(new QRadioButton(QStringLiteral("Landscape"), m_orientation), 5202);
        auto* radios = new QHBoxLayout(m_orientation);
        radios->addWidget(m_portrait);
        radios->addWidget(m_landscape);
        m_fileName = Control(new QLineEdit(this), 5204);
        m_fileName->setMaxLength(kMaxPath);
        m_append = Control(new QCheckBox(QStringLiteral("Append"), this), 5205);
        m_browse = Control(new QPushButton(QStringLiteral("Browse..."), this), 5206);
        // row advances with the last widget of each row, so the printer list in columns 0 and 1
        // and Properties in column 2 share row 1.
        int row = 0;
        grid->addWidget(m_toPrinter, row++, 0, 1, 3);
        grid->addWidget(m_printers, row, 0, 1, 2);
        grid->addWidget(m_properties, row++, 2);
        grid->addWidget(m_copiesLabel, row, 0);
        grid->addWidget(m_copies, row++, 1);
        grid->addWidget(m_orientation, row++, 0, 1, 3);
        grid->addWidget(m_toFile, row++, 0, 1, 3);
        grid->addWidget(m_fileName, row, 0, 1, 2);
        grid->addWidget(m_browse, row++, 2);
        grid->addWidget(m_append, row++, 0, 1, 3);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        layout->addWidget(OkCancelButtons(this));
        connect(m_toPrinter, &QRadioButton::clicked, this, [this] { EnableDestination(false); });
        connect(m_toFile, &QRadioButton::clicked, this, [this] { EnableDestination(true); });
        // The helper works on the live controls, so what the user has already changed is what it
        // sees. The block it leaves in m_edited reaches the store through Choice.
        connect(m_properties, &QPushButton::clicked, this, [this] {
            RunPropertiesButton(this, {m_printers, m_copies, m_portrait, m_landscape}, m_edited, true);
        });
        connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    }

    void OnInitDialog()
    {
        const PrintScreenChoice c = PrintScreenFromSettings(Wnd);
        FillPrinterCombo(*m_printers, true);
        m_copies->setValue(c.copies);
        (c.orientation == kLandscape ? m_landscape : m_portrait)->setChecked(true);
        (c.toFile ? m_toFile : m_toPrinter)->setChecked(true);
        m_fileName->setText(QString::fromLocal8Bit(c.fileName.c_str()));
        m_append->setChecked(c.append);
        // setChecked sends no clicked signal, so the enabled state is set here. It must precede
        // setFocus, as a disabled widget cannot take the focus.
        EnableDestination(c.toFile);
        (c.toFile ? static_cast<QWidget*>(m_fileName) : m_printers)->setFocus();
    }

    // The two lists are complementary: one is enabled while the other is greyed. The destination
    // buttons are in neither, so the user can switch back.
    void EnableDestination(bool toFile)
    {
        for (QWidget* w : std::initializer_list<QWidget*>{m_printers, m_properties, m_copiesLabel, m_copies,
                                                          m_orientation, m_portrait, m_landscape})
            w->setEnabled(!toFile);
        for (QWidget* w : std::initializer_list<QWidget*>{m_fileName, m_append, m_browse})
            w->setEnabled(toFile);
    }

    void OnBrowse()
    {
        std::string chosen;
        // When no file is chosen, the name in the field stays as it was.
        if (SaveSessionFileAs(this, kSavePrintFile, false, &chosen))
            m_fileName->setText(QString::fromLocal8Bit(chosen.c_str()));
    }

    // Reads both halves whatever the destination, so the values of disabled controls are passed to
    // the store as well.
    PrintScreenChoice Choice() const
    {
        PrintScreenChoice c;
        c.toFile = m_toFile->isChecked();
        c.printerName = m_printers->currentText().toLocal8Bit().toStdString();
        c.fileName = m_fileName->text().toLocal8Bit().toStdString();
        c.append = m_append->isChecked();
        c.copies = m_copies->value();
        c.orientation = m_landscape->isChecked() ? kLandscape : kPortrait;
        // Starts empty, so an empty block means that Properties supplied none.
        c.editedProperties = m_edited;
        return c;
    }

    // The Qt parent tree owns the controls; these pointers only give access and must not be
    // deleted.
    QRadioButton *m_toPrinter = nullptr, *m_toFile = nullptr, *m_portrait = nullptr, *m_landscape = nullptr;
    QComboBox* m_printers = nullptr;
    QPushButton *m_properties = nullptr, *m_browse = nullptr;
    QLabel* m_copiesLabel = nullptr;
    QSpinBox* m_copies = nullptr;
    QGroupBox* m_orientation = nullptr;
    QLineEdit* m_fileName = nullptr;
    QCheckBox* m_append = nullptr;
    std::vector<unsigned char> m_edited; // the block Properties returned; dropped by Cancel
    bool m_changed = false;
};

} // namespace

bool RunPrintScreenDialog(QWidget* parent)
{
    // A stack object, so Changed can still be read once the dialog has closed.
    CDlgPrintScreen dialog(parent);
    RunSettingsDialog(dialog);
    if (dialog.Changed())
        UpdateWindowTitle();
    return dialog.Changed();
}
