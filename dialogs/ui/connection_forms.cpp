/*
 * Moves connection settings between plain records and the controls that edit them. The TN and SNA
 * forms build their controls with ids given by the caller, Load fills them from a record and Read
 * makes a new one. Read depends on Load having run, as Load remembers whether the session is a
 * printer one and fills the lists that Read picks from. A bad port or time-out is reported by Read
 * itself, which then returns nothing. Both forms hold the same group of controls for the
 * associated printer.
 */
#include "dialogs/ui/connection_forms.h"

#include "core/message_box.h"
#include "core/session_dialogs.h"
#include "core/ui/session_file_dialogs.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "host/code_page.h"
#include "host/fmi_binding.h"
#include "host/session_peers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr unsigned IDS_BAD_PORT = 62608, IDS_BAD_TIMEOUT = 62609;
constexpr int kHostNameChars = 127, kDeviceNameChars = 8, kLuNameChars = 8, kPhoneChars = 100, kNumberDigits = 5;

QString Q(const std::string& s) { return QString::fromStdString(s); }

void FillCodePages(QComboBox* list, std::uint32_t selected)
{
    list->clear();
    // List positions equal table positions, which SelectedCodePage relies on, so the list must not
    // be sorted or filtered. An id that is not in the table leaves the first entry chosen, since a
    // combo box selects the first item added to it.
    for (int i = 0; i < kCodePageCount; ++i) {
        list->addItem(ResText(CodePageTable[i].nID));
        if (CodePageTable[i].nID == selected)
            list->setCurrentIndex(i);
    }
}

std::uint32_t SelectedCodePage(const QComboBox* list)
{
    const int i = list->currentIndex();
    return i >= 0 ? CodePageFromIndex(i) : kDefaultCodePageID;
}

// The model list: the choices of the session kind, the text selected by exact match.
void FillModels(QComboBox* list, const std::vector<std::string>& choices, const std::string& model)
{
    list->clear();
    for (const std::string& m : choices)
        list->addItem(Q(m));
    // Set after the items, because the first item added puts its own text in the edit. A model
    // outside the choices stays as typed text, which Read takes from currentText.
    list->setEditText(Q(model));
    const int i = list->findText(Q(model), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        list->setCurrentIndex(i);
}

QComboBox* ModelList(QWidget* parent, unsigned id)
{
    auto* list = Control(new QComboBox(parent), id);
    list->setEditable(true);
    list->lineEdit()->setMaxLength(static_cast<int>(kModelNameMax));
    return list;
}

QLineEdit* Edit(QWidget* parent, unsigned id, int chars)
{
    auto* edit = Control(new QLineEdit(parent), id);
    edit->setMaxLength(chars);
    return edit;
}

// Tells the user, puts the focus on the edit with its text selected.
void Refuse(QLineEdit* edit, unsigned id)
{
    MsgBox(MB_OK | MB_ICONEXCLAMATION, id);
    edit->setFocus();
    edit->selectAll();
}

} // namespace

void BrowseIntoEdit(QPushButton* browse, QLineEdit* edit, unsigned command)
{
    // With the edit as context object the connection ends when the edit goes. The window is asked
    // for at the click, since the form may by then sit in another one than now. When the file
    // dialog returns false the edit keeps its text.
    QObject::connect(browse, &QPushButton::clicked, edit, [browse, edit, command] {
        char path[260] = {};
        if (DoFileOpenDialog(browse->window(), command, path, false))
            edit->setText(QString::fromLocal8Bit(path));
    });
}

AssociatedPrinterControls::AssociatedPrinterControls(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_check = Control(new QCheckBox(QStringLiteral("Use an associated printer session"), this), 5246);
    m_label = Control(new QLabel(QStringLiteral("Printer session file:"), this), 5062);
    // The limit is the size of the Wnd field less its terminating null.
    m_file = Edit(this, 5163, static_cast<int>(sizeof(Wnd.szAssociatedPrinter) - 1));
    m_browse = Control(new QPushButton(QStringLiteral("Browse..."), this), 5164);
    auto* row = new QHBoxLayout;
    row->addWidget(m_file);
    row->addWidget(m_browse);
    layout->addRow(m_check);
    layout->addRow(m_label, row);
    connect(m_check, &QCheckBox::toggled, this, [this] { Enable(); });
    BrowseIntoEdit(m_browse, m_file, kPickAssociatedPrinter);
}

void AssociatedPrinterControls::Load(const AssociatedPrinterChoice& choice, bool display)
{
    m_check->setChecked(choice.defined);
    m_file->setText(QString::fromLocal8Bit(choice.path.c_str()));
    setVisible(display);
    // Needed although toggled is connected to Enable: setChecked sends no signal when the box
    // already has that state.
    Enable();
}

AssociatedPrinterChoice AssociatedPrinterControls::Read() const
{
    // The path is returned even when the box is off, so switching the printer off does not lose
    // the file.
    return {m_check->isChecked(), m_file->text().toLocal8Bit().toStdString()};
}

void AssociatedPrinterControls::Enable()
{
    const bool on = m_check->isChecked();
    m_file->setEnabled(on);
    m_browse->setEnabled(on);
    m_label->setEnabled(on);
}

TnSettingsForm::TnSettingsForm(QWidget* parent, const TnFormIds& ids) : QWidget(parent)
{
    auto* layout = new QFormLayout(this);
    m_host = Edit(this, ids.hostName, kHostNameChars);
    m_port = Edit(this, ids.port, kNumberDigits);
    m_model = ModelList(this, ids.model);
    m_codePage = Control(new QComboBox(this), ids.codePage);
    m_tn3270e = Control(new QCheckBox(QStringLiteral("TN3270E"), this), ids.tn3270e);
    m_deviceLabel = Control(new QLabel(QStringLiteral("Device name:"), this), ids.deviceLabel);
    m_device = Edit(this, ids.deviceName, kDeviceNameChars);
    m_responses = Control(new QCheckBox(QStringLiteral("Responses"), this), ids.responses);
    m_viaAssociate = Control(new QCheckBox(QStringLiteral("Connect via the display's association"), this), ids.viaAssociate);
    m_printerControls = new AssociatedPrinterControls(this);
    layout->addRow(QStringLiteral("Host name:"), m_host);
    layout->addRow(QStringLiteral("Port:"), m_port);
    layout->addRow(QStringLiteral("Model:"), m_model);
    layout->addRow(QStringLiteral("Host code page:"), m_codePage);
    layout->addRow(m_tn3270e);
    layout->addRow(m_deviceLabel, m_device);
    layout->addRow(m_responses);
    layout->addRow(m_viaAssociate);
    layout->addRow(m_printerControls);
    connect(m_tn3270e, &QCheckBox::toggled, this, [this] { Enable(); });
}

void TnSettingsForm::Load(const TnSettings& v, bool printer)
{
    // Set first, because Enable reads it, and Enable can already run from setChecked below.
    m_printer = printer;
    m_host->setText(QString::fromLocal8Bit(v.hostName.c_str()));
    m_port->setText(QString::number(v.port));
    FillModels(m_model, ModelChoices(printer, false), v.modelName);
    FillCodePages(m_codePage, v.codePage);
    m_tn3270e->setChecked(v.tn3270e);
    // A hidden box keeps the value loaded into it, and Read hands that back unchanged.
    m_tn3270e->setVisible(!printer);
    m_device->setText(QString::fromLocal8Bit(v.deviceName.c_str()));
    m_responses->setChecked(v.responses);
    m_viaAssociate->setChecked(v.connectViaAssociate);
    m_viaAssociate->setVisible(printer);
    m_printerControls->Load(v.printer, !printer);
    Enable();
}

void TnSettingsForm::Enable()
{
    // A printer session has no visible TN3270E box, so its device name and responses are open
    // whatever that box holds.
    const bool device = m_printer || m_tn3270e->isChecked();
    m_device->setEnabled(device);
    m_deviceLabel->setEnabled(device);
    m_responses->setEnabled(device);
}

std::optional<TnSettings> TnSettingsForm::Read() const
{
    // The port is checked before the record is made. On a bad one Refuse tells the user and
    // selects the text, and the caller gets nothing to store.
    const auto port = ParsePort(m_port->text().toStdString());
    if (!port) {
        Refuse(m_port, IDS_BAD_PORT);
        return std::nullopt;
    }
    TnSettings v;
    v.port = *port;
    v.codePage = SelectedCodePage(m_codePage);
    v.printer = m_printerControls->Read();
    v.tn3270e = m_tn3270e->isChecked();
    v.responses = m_responses->isChecked();
    v.connectViaAssociate = m_viaAssociate->isChecked();
    // Each text goes back the way Load brought it in: host and device name in the local 8-bit
    // encoding, the model name in UTF-8. The two directions must change together.
    v.hostName = m_host->text().toLocal8Bit().toStdString();
    v.modelName = m_model->currentText().toStdString();
    v.deviceName = m_device->text().toLocal8Bit().toStdString();
    return v;
}

SnaSettingsForm::SnaSettingsForm(QWidget* parent, const SnaFormIds& ids) : QWidget(parent)
{
    auto* layout = new QFormLayout(this);
    m_model = ModelList(this, ids.model);
    m_codePage = Control(new QComboBox(this), ids.codePage);
    m_lu = Control(new QComboBox(this), ids.luName);
    // Editable, as the LU or pool name need not be among the names Load is given.
    m_lu->setEditable(true);
    m_lu->lineEdit()->setMaxLength(kLuNameChars);
    m_anyResource = Control(new QCheckBox(QStringLiteral("Any resource"), this), ids.anyResource);
    m_phone = Edit(this, ids.phone, kPhoneChars);
    m_minutes = Edit(this, ids.minutes, kNumberDigits);
    m_printerControls = new AssociatedPrinterControls(this);
    layout->addRow(QStringLiteral("LU or pool name:"), m_lu);
    layout->addRow(m_anyResource);
    layout->addRow(QStringLiteral("Model:"), m_model);
    layout->addRow(QStringLiteral("Host code page:"), m_codePage);
    layout->addRow(QStringLiteral("Phone number:"), m_phone);
    layout->addRow(QStringLiteral("No-activity time-out (minutes):"), m_minutes);
    layout->addRow(m_printerControls);
}

void SnaSettingsForm::Load(const SnaSettings& v, bool printer, const std::vector<std::string>& luNames)
{
    m_printer = printer;
    // A printer session has no model here: the field is emptied and hidden, and Read returns an
    // empty name whatever the edit holds.
    FillModels(m_model, ModelChoices(printer, true), printer ? std::string() : v.modelName);
    m_model->setVisible(!printer);
    FillCodePages(m_codePage, v.codePage);
    m_lu->clear();
    for (const std::string& name : luNames)
        m_lu->addItem(Q(name));
    // Follows the items for the same reason as in FillModels.
    m_lu->setEditText(Q(v.luName));
    m_anyResource->setChecked(v.anyResource);
    m_phone->setText(QString::fromLocal8Bit(v.phoneNumber.c_str()));
    m_minutes->setText(QString::number(v.timeoutMinutes));
    m_printerControls->Load(v.printer, !printer);
}

std::optional<SnaSettings> SnaSettingsForm::Read() const
{
    const auto minutes = ParseTimeoutMinutes(m_minutes->text().toStdString());
    if (!minutes) {
        Refuse(m_minutes, IDS_BAD_TIMEOUT);
        return std::nullopt;
    }
    SnaSettings v;
    v.timeoutMinutes = *minutes;
    v.modelName = m_printer ? std::string() : m_model->currentText().toStdString();
    v.codePage = SelectedCodePage(m_codePage);
    v.printer = m_printerControls->Read();
    v.anyResource = m_anyResource->isChecked();
    v.luName = m_lu->currentText().toStdString();
    v.phoneNumber = m_phone->text().toLocal8Bit().toStdString();
    return v;
}

std::vector<std::string> SnaLuNames(bool printer)
{
    // When the interface is already bound only its configuration is loaded again; otherwise the
    // peer function is asked to load it, if one is set. A failure gives an empty list, and a name
    // can still be typed into the form.
    const bool bound = Wnd.bFmiBound ? LoadFmiConfiguration() : (Peers().LoadFmiInterface && Peers().LoadFmiInterface());
    std::vector<std::string> names;
    if (!bound)
        return names;
    const int count = Wnd.nDisplayLUCount + Wnd.nPrinterLUCount;
    // The index runs over the display and printer counts together, so 3 and 2 give 0 to 4.
    // GetLUEntry is told which kind is wanted, and an index for which it returns nothing is
    // skipped.
    for (int i = 0; i < count; ++i)
        if (auto entry = FmiBinding().GetLUEntry(i, printer))
            names.push_back(entry->name);
    return names;
}
