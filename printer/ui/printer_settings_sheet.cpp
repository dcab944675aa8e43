/*
 * Shows a two-tab dialog over the session's printer settings and reports whether a change was
 * stored. Each page loads its controls from Wnd while it is constructed; its Store gathers them
 * into a choice struct and passes that to the settings functions, which report whether they stored
 * a change. Apply runs both Store methods, OK does the same before closing, and m_changed collects
 * the results for RunPrinterSettingsSheet to return. Cancel does not undo an earlier Apply, so the
 * result can be true after it.
 */
#include "printer/ui/printer_settings_sheet.h"

#include "core/session_dialogs.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/window_helpers.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "printer/printer_properties.h"
#include "printer/printer_settings.h"
#include "printer/ui/printer_selection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMaxPath = 260;
constexpr int kMaxCount = 32767;

// The spin box forces values into its range: with a lowest of 1, a stored copy count of 0 is
// shown, and later stored, as 1.
QSpinBox* CountBox(QWidget* parent, unsigned id, int lowest)
{
    auto* box = Control(new QSpinBox(parent), id);
    box->setRange(lowest, kMaxCount);
    return box;
}

// The printer half and the file half of the page are enabled in turn. Choice reads both halves
// whatever their state, so the values of the disabled half still reach the store.
class CConfigurePrinterSendTo : public QWidget {
public:
    explicit CConfigurePrinterSendTo(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("page106"));
        // Build has to run first, since Fill sets the controls it creates.
        Build();
        Fill();
    }

    // OK of the page; true when it stored a change.
    bool Store() { return StoreSendToPage(Choice(), Wnd); }

private:
    void Build()
    {
        auto* grid = new QGridLayout(this);
        m_printer = Control(new QRadioButton(QStringLiteral("Printer"), this), 5000);
        m_file = Control(new QRadioButton(QStringLiteral("File"), this), 5001);
        // Radio buttons with the same parent exclude one another by default. The two groups keep
        // the pairs apart; without them, choosing Landscape would clear Printer or File.
        auto* destination = new QButtonGroup(this);
        destination->addButton(m_printer);
        destination->addButton(m_file);
        m_printers = Control(new QComboBox(this), 5004);
        m_properties = Control(new QPushButton(QStringLiteral("Properties..."), this), 1025);
        m_portrait = Control(new QRadioButton(QStringLiteral("Portrait"), this), 5179);
        m_landscape = Control(new QRadioButton(QStringLiteral("Landscape"), this), 5180);
        auto* orientation = new QButtonGroup(this);
        orientation->addButton(m_portrait);
        orientation->addButton(m_landscape);
        m_copies = CountBox(this, 5183, 1);
        m_convertFF = Control(new QCheckBox(QStringLiteral("Convert form feeds to new lines"), this), 5246);
        m_fileName = Control(new QLineEdit(this), 1507);
        m_fileName->setMaxLength(kMaxPath);
        m_browse = Control(new QPushButton(QStringLiteral("Browse..."), this), 1455);
        m_append = Control(new QCheckBox(QStringLiteral("Append"), this), 5178);
        // row moves on only with the last widget of a line: m_printer takes row 0, then m_printers
        // and m_properties share row 1.
        int row = 0;
        grid->addWidget(m_printer, row++, 0);
        grid->addWidget(m_printers, row, 0, 1, 2);
        grid->addWidget(m_properties, row++, 2);
        grid->addWidget(m_portrait, row, 0);
        grid->addWidget(m_landscape, row++, 1);
        grid->addWidget(new QLabel(QStringLiteral("Copies"), this), row, 0);
        grid->addWidget(m_copies, row++, 1);
        grid->addWidget(m_convertFF, row++, 0, 1, 3);
        grid->addWidget(m_file, row++, 0);
        grid->addWidget(m_fileName, row, 0, 1, 2);
        grid->addWidget(m_browse, row++, 2);
        grid->addWidget(m_append, row++, 0, 1, 3);
        // clicked is not emitted by setChecked, so Fill can set the destination without moving the
        // focus; it calls EnableDestination itself.
        connect(m_printer, &QRadioButton::clicked, this, [this] { SwitchDestination(false); });
        connect(m_file, &QRadioButton::clicked, this, [this] { SwitchDestination(true); });
        connect(m_properties, &QPushButton::clicked, this, [this] { OnProperties(); });
        connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    }

    void Fill()
    {
        const SendToChoice c = SendToFromSettings(Wnd);
        (c.toFile ? m_file : m_printer)->setChecked(true);
        m_append->setChecked(c.append);
        m_convertFF->setChecked(c.convertFFtoCRLF);
        m_copies->setValue(c.copies);
        (c.orientation == kLandscape ? m_landscape : m_portrait)->setChecked(true);
        m_fileName->setText(QString::fromLocal8Bit(c.fileName.c_str()));
        // The selection comes from Wnd and not from c, because a printer that is gone is replaced
        // there during this call. The replacement is made at once, before the user presses OK or
        // Cancel.
        FillPrinterCombo(*m_printers, false);
        EnableDestination(c.toFile);
    }

    // The two lists share no widget, and the destination radio buttons are in neither, so the user
    // can always switch back.
    void EnableDestination(bool toFile)
    {
        for (QWidget* w : std::initializer_list<QWidget*>{m_printers, m_properties, m_portrait, m_landscape,
                                                          m_copies, m_convertFF})
            w->setEnabled(!toFile);
        for (QWidget* w : std::initializer_list<QWidget*>{m_fileName, m_browse, m_append})
            w->setEnabled(toFile);
    }

    void SwitchDestination(bool toFile)
    {
        // Comes before setFocus, which has no effect on a disabled widget.
        EnableDestination(toFile);
        if (toFile) {
            m_fileName->setFocus();
            m_fileName->selectAll();
        } else {
            m_printers->setFocus();
        }
    }

    void OnProperties()
    {
        // m_edited goes in by reference and changes only after OK, so a second press carries on
        // from the first edit.
        RunPropertiesButton(this, {m_printers, m_copies, m_portrait, m_landscape}, m_edited, false);
    }

    void OnBrowse()
    {
        char path[kMaxPath] = {};
        // A false result leaves the typed name untouched.
        if (DoFileOpenDialog(this, kPickPrintFile, path, false))
            m_fileName->setText(QString::fromLocal8Bit(path));
    }

    SendToChoice Choice() const
    {
        SendToChoice c;
        c.toFile = m_file->isChecked();
        c.printerName = m_printers->currentText().toStdString();
        // The local 8-bit encoding mirrors fromLocal8Bit in Fill, so an unedited name goes back as
        // it was loaded.
        c.fileName = m_fileName->text().toLocal8Bit().toStdString();
        c.append = m_append->isChecked();
        c.convertFFtoCRLF = m_convertFF->isChecked();
        c.copies = m_copies->value();
        c.orientation = m_landscape->isChecked() ? kLandscape : kPortrait;
        // Empty until Properties has ended with OK.
        c.editedProperties = m_edited;
        return c;
    }

    // The controls are children of the page and Qt deletes them with it; the pointers only refer
    // to them.
    QRadioButton *m_printer = nullptr, *m_file = nullptr, *m_portrait = nullptr, *m_landscape = nullptr;
    QComboBox* m_printers = nullptr;
    QPushButton *m_properties = nullptr, *m_browse = nullptr;
    QSpinBox* m_copies = nullptr;
    QCheckBox *m_convertFF = nullptr, *m_append = nullptr;
    QLineEdit* m_fileName = nullptr;
    std::vector<unsigned char> m_edited; // the block Properties returned
};

// Ties a check box to its choice field through a member pointer, so loading and storing are loops
// over one table.
struct PreferenceCheck {
    unsigned id;
    const char* label;
    bool PreferencesChoice::*value;
};
// A row's position is its place on the page and its index in m_checks. A new row gets its box, its
// loading and its storing without further code.
constexpr PreferenceCheck kPreferenceChecks[] = {
    {5007, "End the print job on end bracket", &PreferencesChoice::endPrintJobOnEB},
    {5005, "Remove the leading form feed", &PreferencesChoice::removeLeadingFF},
    {5006, "Form feed at the end of the job", &PreferencesChoice::sendFFAtEndOfJob},
    {5010, "New line at the end of the job", &PreferencesChoice::sendCRLFAtEndOfJob},
    {5243, "Translate non-transparent data", &PreferencesChoice::translateNonTransparent},
    {5244, "Translate transparent data", &PreferencesChoice::translateTransparent},
};

class CConfigurePrinterPreferences : public QWidget {
public:
    explicit CConfigurePrinterPreferences(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("page107"));
        auto* grid = new QGridLayout(this);
        int row = 0;
        for (const PreferenceCheck& c : kPreferenceChecks) {
            m_checks.push_back(Control(new QCheckBox(QLatin1String(c.label), this), c.id));
            grid->addWidget(m_checks.back(), row++, 0, 1, 2);
        }
        auto* timeoutLabel = Control(new QLabel(QStringLiteral("Printer time-out (seconds)"), this), 5188);
        // The copies box on the send-to page has the same id, so a lookup by id from the whole
        // sheet could meet either one. The findChild below searches this page alone.
        m_timeout = CountBox(this, 5183, 0);
        timeoutLabel->setBuddy(m_timeout);
        grid->addWidget(timeoutLabel, row, 0);
        grid->addWidget(m_timeout, row++, 1);
        // shown as the pages always had them; neither loaded nor stored
        for (unsigned id : {5008u, 5009u})
            grid->addWidget(Control(new QCheckBox(QStringLiteral("Option %1").arg(id - 5007), this), id), row++, 0);
        const PreferencesChoice c = PreferencesFromSettings(Wnd);
        for (std::size_t i = 0; i < m_checks.size(); ++i)
            m_checks[i]->setChecked(c.*kPreferenceChecks[i].value);
        // A stored 40000 is shown as 32767, and -5 as 0. Store reads the box, so OK passes on the
        // limited value even when the user changed nothing.
        m_timeout->setValue(std::clamp(c.printerTimeout, 0, kMaxCount));
        // The lookup result is used unchecked, so an id listed here must belong to a control
        // created above. A disabled box keeps its loaded state, and Store passes that on
        // unchanged.
        const bool sna = Wnd.nConnection == 0;
        for (unsigned id : {5188u, 5007u, 5008u, 5009u})
            findChild<QWidget*>(QStringLiteral("ctl%1").arg(id))->setEnabled(sna);
    }

    bool Store() const
    {
        PreferencesChoice c;
        for (std::size_t i = 0; i < m_checks.size(); ++i)
            c.*kPreferenceChecks[i].value = m_checks[i]->isChecked();
        c.printerTimeout = m_timeout->value();
        return StorePreferencesPage(c, Wnd);
    }

private:
    std::vector<QCheckBox*> m_checks;
    QSpinBox* m_timeout = nullptr;
};

class CDlgConfigurePrinterPS : public QDialog {
public:
    CDlgConfigurePrinterPS(QWidget* parent, const QString& title) : QDialog(parent)
    {
        setObjectName(QStringLiteral("dlgPrinterSettings"));
        setWindowTitle(title);
        setWindowFlag(Qt::WindowContextHelpButtonHint);
        InstallDialogHelp(this);
        auto* layout = new QVBoxLayout(this);
        auto* tabs = new QTabWidget(this);
        // Each page fills itself here, so the message about a missing printer appears before the
        // sheet does.
        m_sendTo = new CConfigurePrinterSendTo(tabs);
        m_preferences = new CConfigurePrinterPreferences(tabs);
        tabs->addTab(m_sendTo, QStringLiteral("Send To"));
        tabs->addTab(m_preferences, QStringLiteral("Preferences"));
        layout->addWidget(tabs);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
        Control(buttons->button(QDialogButtonBox::Ok), 1);
        Control(buttons->button(QDialogButtonBox::Cancel), 2);
        Control(buttons->button(QDialogButtonBox::Apply), 12321);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Apply raises neither accepted nor rejected, so its button is connected directly.
        connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });
        // The size has to be final before the window is centred by it.
        adjustSize();
        CenterWindowInWorkArea(this, parent);
    }

    // The button box is connected to QDialog::accept, but the slot is virtual, so OK arrives here
    // and stores before the dialog closes.
    void accept() override
    {
        Apply();
        QDialog::accept();
    }

    bool Changed() const { return m_changed; }

private:
    void Apply()
    {
        // Both pages are stored before the results are combined. Calling Store inside the ||
        // expression would skip the preferences page as soon as an earlier operand was true.
        const bool sendTo = m_sendTo->Store();
        const bool preferences = m_preferences->Store();
        // Keeps an earlier true: when Apply stored a change and the following OK finds nothing
        // new, the sheet still reports a change.
        m_changed = m_changed || sendTo || preferences;
    }

    CConfigurePrinterSendTo* m_sendTo = nullptr;
    CConfigurePrinterPreferences* m_preferences = nullptr;
    bool m_changed = false;
};

} // namespace

bool RunPrinterSettingsSheet(QWidget* parent, const QString& title)
{
    CDlgConfigurePrinterPS sheet(parent, title);
    RunSettingsDialog(sheet);
    return sheet.Changed();
}
