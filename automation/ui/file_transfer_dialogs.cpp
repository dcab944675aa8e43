/*
 * Builds and runs the start, options and progress dialogs of a file transfer. The first two fill
 * their controls from the shared Wnd.FileTransfer block and hand the entries back to it through
 * the Store functions. The progress dialog works on its own copy of a block and passes itself to
 * the transfer as observer. Status, Progress and Finished only store what they are told and post a
 * message; ReceivePrivateMessage then updates the widgets from the stored data. The menu command
 * runs the start dialog and then the progress dialog, while a macro brings its own block and goes
 * straight to progress.
 */
#include "automation/ui/file_transfer_dialogs.h"

#include "automation/transfer_dialog_rules.h"
#include "core/policy.h"
#include "core/session_dialogs.h"
#include "core/ui/qt_ui_sink.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/window_helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"
#include "terminal/messages.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <sys/stat.h>

namespace {

constexpr int kNameLimit = 260;
constexpr unsigned WMU_TRANSFER_DONE = WM_USER + 1;

void MarkModified()
{
    Wnd.bModified = 1;
    UpdateWindowTitle();
}

// The block holds text in the local 8-bit encoding. OnStart and the options' accept convert back
// with toLocal8Bit, so the two directions must stay a pair.
QString Text(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// A string missing from the table shows as empty text.
QString ResText(unsigned id) { return Text(LoadResString(id).value_or("")); }

void SetHelpControl(QWidget* widget, int control) { widget->setProperty("helpId", HelpIdOf(control)); }

// Gives 0 for a file that cannot be examined as well as for an empty one. The value only scales
// the progress bar.
std::uint64_t FileSize(const char* path)
{
    struct stat st{};
    return ::stat(path, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// The spin box has no parent yet; the layout it is put into gives it one, and the dialog then
// deletes it.
QSpinBox* SpinBox(int low, int high, int value)
{
    auto* spin = new QSpinBox;
    spin->setRange(low, high);
    // A stored value outside the range is shown at the nearest limit: a time-out of 1200 in a box
    // from 0 to 999 appears as 999.
    spin->setValue(std::clamp(value, low, high));
    return spin;
}

// Null when the program runs with another kind of sink, so callers test it before use.
CQtUiSink* QtSink() { return dynamic_cast<CQtUiSink*>(&UiSink()); }

} // namespace

// ---- shared ----

CTransferDialogBase::CTransferDialogBase(QWidget* parent) : QDialog(parent) { InstallDialogHelp(this); }

// Gives the widget the name that Control looks for and returns it with its own type, so it can be
// stored and laid out in one expression.
template <class W>
W* CTransferDialogBase::Add(W* widget, int id)
{
    widget->setObjectName(QString("Control%1").arg(id));
    SetControlHelp(widget, id);
    return widget;
}

// Null for an id that Add has not given out. The callers cast and use the result untested, so they
// may ask only for ids their own constructor has added.
QWidget* CTransferDialogBase::Control(int id) const { return findChild<QWidget*>(QString("Control%1").arg(id)); }

// ---- the transfer dialog ----

CDlgFileTransfer::CDlgFileTransfer(QWidget* parent, bool (*policyDisabled)(int code)) : CTransferDialogBase(parent)
{
    setWindowTitle("File Transfer");
    FileTransferBlock& b = Wnd.FileTransfer;
    auto* layout = new QVBoxLayout(this);
    auto* systems = new QGroupBox("Host system");
    auto* systemRow = new QHBoxLayout(systems);
    const char* names[] = {"&CMS", "&TSO", "C&ICS"};
    // Button order, control ids and the TransactionMonitor values 0 to 2 run in step; changing one
    // means changing all.
    for (int i = 0; i < 3; ++i)
        systemRow->addWidget(m_system[i] = Add(new QRadioButton(names[i]), IDC_FT_CMS + i));
    layout->addWidget(systems);

    // Radio buttons exclude each other within one parent. The separate group boxes let a system
    // and a direction be checked side by side.
    auto* directions = new QGroupBox("Direction");
    auto* directionRow = new QHBoxLayout(directions);
    directionRow->addWidget(m_send = Add(new QRadioButton("&Send to host"), IDC_FT_SEND));
    directionRow->addWidget(m_receive = Add(new QRadioButton("&Receive from host"), IDC_FT_RECEIVE));
    layout->addWidget(directions);

    auto* form = new QFormLayout;
    form->addRow("&Host file:", m_hostFile = Add(new QLineEdit(Text(BlockText(b.HostFileName, sizeof b.HostFileName))), IDC_FT_HOST_FILE));
    auto* pcRow = new QHBoxLayout;
    pcRow->addWidget(m_pcFile = Add(new QLineEdit(Text(BlockText(b.PcFileName, sizeof b.PcFileName))), IDC_FT_PC_FILE));
    auto* browse = Add(new QPushButton("&Browse..."), IDC_FT_BROWSE);
    pcRow->addWidget(browse);
    form->addRow("&PC file:", pcRow);
    m_hostFile->setMaxLength(kNameLimit);
    m_pcFile->setMaxLength(kNameLimit);
    layout->addLayout(form);

    auto* checks = new QHBoxLayout;
    checks->addWidget(m_ascii = Add(new QCheckBox("&ASCII"), IDC_FT_ASCII));
    checks->addWidget(m_crlf = Add(new QCheckBox("CR&LF"), IDC_FT_CRLF));
    layout->addLayout(checks);
    m_ascii->setChecked(b.Ascii != 0);
    m_crlf->setChecked(b.Crlf != 0);

    auto* buttons = new QHBoxLayout;
    auto* options = Add(new QPushButton("&Options..."), IDC_FT_OPTIONS);
    // Has no text yet; OnDirection below supplies it.
    m_start = Add(new QPushButton, IDC_FT_START);
    m_start->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    buttons->addWidget(options);
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    CheckHostSystem();
    // A null policy function means the program's own IsPolicyDisabled. The call also gets the
    // block, so b.Direction is read only afterwards.
    const TransferDirections allowed = ApplyDirectionPolicy(policyDisabled ? policyDisabled : IsPolicyDisabled, b);
    m_send->setEnabled(allowed.sendEnabled);
    // Direction 1 means send; any other value checks Receive.
    m_receive->setEnabled(allowed.receiveEnabled);
    (b.Direction == 1 ? m_send : m_receive)->setChecked(true);
    // Called by hand because setChecked does not emit clicked, the signal connected below.
    OnDirection();

    connect(browse, &QPushButton::clicked, this, &CDlgFileTransfer::OnBrowse);
    connect(options, &QPushButton::clicked, this, &CDlgFileTransfer::OnOptions);
    connect(m_send, &QRadioButton::clicked, this, &CDlgFileTransfer::OnDirection);
    connect(m_receive, &QRadioButton::clicked, this, &CDlgFileTransfer::OnDirection);
    connect(m_start, &QPushButton::clicked, this, &CDlgFileTransfer::OnStart);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgFileTransfer::CheckHostSystem()
{
    // Keeps the index inside m_system whatever the settings hold: 7 selects the last button and -1
    // the first.
    const int monitor = std::clamp<int>(Wnd.FileTransfer.TransactionMonitor, 0, 2);
    m_system[monitor]->setChecked(true);
}

void CDlgFileTransfer::OnBrowse()
{
    // One more than the name limit, for the closing zero. If the user cancels, the field keeps its
    // text.
    char path[kNameLimit + 1] = {};
    if (DoFileOpenDialog(this, kPickTransferFile, path, false))
        m_pcFile->setText(Text(path));
}

void CDlgFileTransfer::OnOptions()
{
    // The options dialog takes its system from the block, so the choice made here is written there
    // first. It stays even if the options are then cancelled.
    for (int i = 0; i < 3; ++i)
        if (m_system[i]->isChecked())
            Wnd.FileTransfer.TransactionMonitor = i;
    CDlgFileTransferOptions options(this);
    // OK may have stored another system, which the buttons here must then show.
    if (options.exec() == QDialog::Accepted)
        CheckHostSystem();
}

// Start button text and help topic both follow the direction, so they change together.
void CDlgFileTransfer::OnDirection()
{
    const bool send = m_send->isChecked();
    m_start->setText(ResText(StartButtonTextId(send)));
    SetHelpControl(m_start, StartButtonHelpControl(send));
}

// Gathers the controls into an entry and closes. The transfer itself starts later, in
// RunFileTransferCommand, from the stored block.
void CDlgFileTransfer::OnStart()
{
    TransferDialogEntry entry;
    for (int i = 0; i < 3; ++i)
        if (m_system[i]->isChecked())
            entry.monitor = i;
    entry.hostFile = m_hostFile->text().toLocal8Bit().toStdString();
    entry.pcFile = m_pcFile->text().toLocal8Bit().toStdString();
    entry.send = m_send->isChecked();
    entry.ascii = m_ascii->isChecked();
    entry.crlf = m_crlf->isChecked();
    if (StoreTransferDialog(entry, Wnd.FileTransfer))
        MarkModified();
    accept();
}

// ---- the options dialog ----

CDlgFileTransferOptions::CDlgFileTransferOptions(QWidget* parent) : CTransferDialogBase(parent)
{
    setWindowTitle("File Transfer Options");
    // Read-only here: edits stay in the controls until accept, so Cancel leaves the block as it
    // was.
    const FileTransferBlock& b = Wnd.FileTransfer;
    auto* layout = new QVBoxLayout(this);

    auto* systems = new QGroupBox("Host system");
    auto* systemRow = new QHBoxLayout(systems);
    const char* names[] = {"&CMS", "&TSO", "C&ICS"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = Add(new QRadioButton(names[i]), IDC_OPT_CMS + i);
        radio->setChecked(b.TransactionMonitor == i);
        systemRow->addWidget(radio);
        // CMS has its own slot because choosing it can also change the record format; the others
        // only refresh what is enabled.
        connect(radio, &QRadioButton::clicked, this, i == 0 ? &CDlgFileTransferOptions::OnCms
                                                             : &CDlgFileTransferOptions::UpdateControls);
    }
    layout->addWidget(systems);

    auto* form = new QFormLayout;
    auto* program = Add(new QLineEdit(Text(BlockText(b.ProgramName, sizeof b.ProgramName))), IDC_OPT_PROGRAM);
    program->setMaxLength(17);
    form->addRow("&Program:", program);
    auto* clear = Add(new QCheckBox("Issue C&lear first"), IDC_OPT_ISSUE_CLEAR);
    clear->setChecked(b.IssueClear != 0);
    form->addRow(clear);
    form->addRow("Time-&out (seconds):", Add(SpinBox(0, 999, b.Timeout), IDC_OPT_TIMEOUT));
    form->addRow("&Buffer size (KB):", Add(SpinBox(2, 32, FieldSizeShownKb(b.StructuredFieldSize)), IDC_OPT_FIELD_SIZE));
    // The labels here and below go through Add with ids of their own, so that UpdateControls
    // decides about them as it does about their fields.
    form->addRow(Add(new QLabel("Bloc&k size:"), 1499), Add(SpinBox(0, 32767, b.BlockSize), IDC_OPT_BLOCK_SIZE));
    form->addRow(Add(new QLabel("Record &length:"), 1503), Add(SpinBox(0, 32767, b.RecordLength), IDC_OPT_LRECL));
    form->addRow(Add(new QLabel("&Space:"), 1500), Add(SpinBox(0, 32767, b.SpaceAllocation), IDC_OPT_SPACE));
    form->addRow(Add(new QLabel("&Increment:"), 1501), Add(SpinBox(0, 32767, b.SpaceIncrement), IDC_OPT_INCREMENT));
    layout->addLayout(form);

    auto* formats = new QGroupBox("Record format");
    auto* formatRow = new QHBoxLayout(formats);
    const char* formatNames[] = {"&Default", "&Fixed", "&Variable", "&Undefined"};
    for (int i = 0; i < 4; ++i) {
        // Button i stands for RecordFormat i, and accept turns the ids back into the same 0 to 3.
        // A stored value outside that range checks no button and is saved as 0.
        auto* radio = Add(new QRadioButton(formatNames[i]), IDC_OPT_RECFM_DEFAULT + i);
        radio->setChecked(b.RecordFormat == i);
        formatRow->addWidget(radio);
    }
    layout->addWidget(formats);

    auto* units = new QGroupBox;
    auto* unitRow = new QHBoxLayout(units);
    unitRow->addWidget(Add(new QLabel("Units:"), 1502));
    // These ids are listed one by one; their order gives SpaceUnits 0, 1 and 2, as in accept.
    const std::pair<int, const char*> unitNames[] = {{IDC_OPT_TRACKS, "T&racks"}, {IDC_OPT_CYLINDERS, "C&ylinders"},
                                                     {IDC_OPT_AVBLOCK, "&Avblock"}};
    for (int i = 0; i < 3; ++i) {
        auto* radio = Add(new QRadioButton(unitNames[i].second), unitNames[i].first);
        radio->setChecked(b.SpaceUnits == i);
        unitRow->addWidget(radio);
    }
    layout->addWidget(units);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgFileTransferOptions::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Must follow the last Add, since it visits the widgets that exist at that moment.
    UpdateControls();
    CenterWindowInWorkArea(this, parent);
}

// Reads the buttons and not the block, which still holds the old choice while the dialog is open.
// With no button checked it falls back to 0.
int CDlgFileTransferOptions::Monitor() const
{
    for (int i = 0; i < 3; ++i)
        if (static_cast<QRadioButton*>(Control(IDC_OPT_CMS + i))->isChecked())
            return i;
    return 0;
}

void CDlgFileTransferOptions::UpdateControls()
{
    const int monitor = Monitor();
    // The search also goes into the group boxes. Widgets without a controlId, such as OK and
    // Cancel, give 0 and are left alone.
    for (QWidget* w : findChildren<QWidget*>()) {
        const int id = w->property("controlId").toInt();
        if (id != 0)
            w->setEnabled(OptionControlEnabled(id, monitor));
    }
}

// Moves a checked Undefined to Fixed, so that this choice of CMS is stored with record format 1
// and not 3. The move comes before UpdateControls, which may change what can still be clicked.
void CDlgFileTransferOptions::OnCms()
{
    auto* u = static_cast<QRadioButton*>(Control(IDC_OPT_RECFM_U));
    if (u->isChecked())
        static_cast<QRadioButton*>(Control(IDC_OPT_RECFM_F))->setChecked(true);
    UpdateControls();
}

// Replaces the dialog's own accept so that OK stores first and closes afterwards. The numbers
// travel as text, just as the spin boxes show them.
void CDlgFileTransferOptions::accept()
{
    auto checked = [this](int id) { return static_cast<QAbstractButton*>(Control(id))->isChecked(); };
    auto text = [this](int id) { return static_cast<QSpinBox*>(Control(id))->text().toStdString(); };
    TransferOptionsEntry e;
    e.monitor = Monitor();
    e.spaceUnits = checked(IDC_OPT_AVBLOCK) ? 2 : checked(IDC_OPT_CYLINDERS) ? 1 : 0;
    // Tested from the highest value down, with 0 when none matches: Variable gives 2.
    e.recordFormat = checked(IDC_OPT_RECFM_U) ? 3 : checked(IDC_OPT_RECFM_V) ? 2 : checked(IDC_OPT_RECFM_F) ? 1 : 0;
    e.program = static_cast<QLineEdit*>(Control(IDC_OPT_PROGRAM))->text().toLocal8Bit().toStdString();
    e.timeout = text(IDC_OPT_TIMEOUT);
    e.fieldSize = text(IDC_OPT_FIELD_SIZE);
    e.blockSize = text(IDC_OPT_BLOCK_SIZE);
    e.recordLength = text(IDC_OPT_LRECL);
    e.space = text(IDC_OPT_SPACE);
    e.increment = text(IDC_OPT_INCREMENT);
    e.issueClear = checked(IDC_OPT_ISSUE_CLEAR);
    if (StoreTransferOptions(e, Wnd.FileTransfer))
        MarkModified();
    // Named with its class, because a plain accept() would call this function again.
    QDialog::accept();
}

// ---- the progress dialog ----

CDlgFileTransferProgress::CDlgFileTransferProgress(QWidget* parent, const FileTransferBlock* block)
    : CTransferDialogBase(parent), m_block(block ? *block : Wnd.FileTransfer)
{
    // m_block is a copy, so later changes to the settings do not reach a running transfer. Without
    // a block from the caller it is taken from the session's settings.
    setWindowTitle("File Transfer");
    const FileTransferBlock& b = m_block;
    m_send = b.Direction == 1;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("PC file:", Add(new QLabel(Text(BlockText(b.PcFileName, sizeof b.PcFileName))), IDC_PROG_PC_FILE));
    form->addRow("Host file:", Add(new QLabel(Text(BlockText(b.HostFileName, sizeof b.HostFileName))), IDC_PROG_HOST_FILE));
    form->addRow(Add(new QLabel(m_send ? "Number of bytes sent:" : "Number of bytes received:"), IDC_PROG_CAPTION),
                 m_bytes = Add(new QLabel("0"), IDC_PROG_BYTES));
    layout->addLayout(form);
    layout->addWidget(m_bar = Add(new QProgressBar, IDC_PROG_BAR));
    m_bar->setRange(0, kProgressRange);
    m_bar->setValue(0);
    // Only an upload has a known total, the size of the PC file; a download shows just the byte
    // count.
    m_bar->setVisible(m_send);
    layout->addWidget(m_status = Add(new QListWidget, IDC_PROG_STATUS));
    auto* row = new QHBoxLayout;
    row->addWidget(m_closeWhenDone = Add(new QCheckBox("Close when &complete"), IDC_PROG_CLOSE_WHEN_DONE));
    m_closeWhenDone->setChecked(Wnd.bCloseOnCompletion != 0);
    row->addStretch();
    row->addWidget(m_button = Add(new QPushButton, IDC_PROG_BUTTON));
    layout->addLayout(row);
    // One button and one slot serve both Abort and Close; OnAbort tells them apart by m_ended.
    ShowButton(true);
    connect(m_button, &QPushButton::clicked, this, &CDlgFileTransferProgress::OnAbort);
}

CDlgFileTransferProgress::~CDlgFileTransferProgress()
{
    // The transfer and the sink both hold a pointer to this dialog. The observer goes first so
    // that no new reports come in, then the receiver, for messages still under way.
    ForgetFileTransferObserver(this);
    if (CQtUiSink* sink = QtSink())
        sink->SetReceiver(UiTarget::TransferDialog, nullptr);
}

void CDlgFileTransferProgress::ShowButton(bool abort)
{
    m_button->setText(abort ? "&Abort" : "&Close");
    SetHelpControl(m_button, ProgressButtonHelpControl(abort));
}

// Returns 0 if the transfer could not start and IDOK once the dialog has closed, even after a
// failed transfer; Outcome has the result.
int CDlgFileTransferProgress::Run()
{
    m_closeWhenDone->setVisible(!m_hasOptionsText && !m_macroMode);
    m_fileSize = m_send ? FileSize(m_block.PcFileName) : 0;
    // Set before the start, because the transfer may report as soon as it runs.
    if (CQtUiSink* sink = QtSink())
        sink->SetReceiver(UiTarget::TransferDialog, this);
    if (!StartFileTransfer({m_send, this, m_hasOptionsText ? &m_optionsText : nullptr, &m_block}))
        return 0;
    exec(); // ended by the transfer or by the user
    return IDOK;
}

TransferOutcome CDlgFileTransferProgress::Outcome() const
{
    // Returns a copy made under the lock, as Finished may be writing the outcome on another
    // thread.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_outcome;
}

void CDlgFileTransferProgress::Status(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pending.push_back(text);
    }
    // The message carries no text; the line waits in m_pending. Posting happens after the lock is
    // released, so the receiver does not have to wait for it.
    UiSink().Post(UiTarget::TransferDialog, WM_COMMAND, IDC_PROG_CAPTION);
}

// Keeps just the newest count. If 1000 and 2000 arrive before the window gets its turn, only 2000
// is shown.
void CDlgFileTransferProgress::Progress(std::uint64_t bytes)
{
    m_count = bytes;
    UiSink().Post(UiTarget::TransferDialog, WM_COMMAND, IDC_PROG_CAPTION);
}

void CDlgFileTransferProgress::Finished(const TransferOutcome& outcome)
{
    {
        // Outcome and last line are stored together and before the post, so OnTransferDone finds
        // both.
        std::lock_guard<std::mutex> lock(m_lock);
        m_outcome = outcome;
        m_pending.push_back(FinalStatusLine(outcome));
    }
    UiSink().Post(UiTarget::TransferDialog, WMU_TRANSFER_DONE);
}

void CDlgFileTransferProgress::ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t)
{
    if (msg == WM_COMMAND && wParam == IDC_PROG_CAPTION)
        ShowPending();
    else if (msg == WMU_TRANSFER_DONE)
        OnTransferDone();
}

// Takes all waiting lines in one swap, so the transfer is not held up while widgets are filled. A
// further message then finds the list empty and no line appears twice.
void CDlgFileTransferProgress::ShowPending()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        lines.swap(m_pending);
    }
    for (const std::string& line : lines)
        m_status->addItem(Text(line));
    // A mere change of the byte count leaves the user's place in the list alone.
    if (!lines.empty())
        m_status->scrollToBottom();
    const std::uint64_t bytes = m_count;
    m_bytes->setText(QString::number(bytes));
    if (m_send)
        m_bar->setValue(ProgressPosition(bytes, m_fileSize));
}

void CDlgFileTransferProgress::OnTransferDone()
{
    // The end is handled once; a second message must not close the dialog or change the settings
    // again.
    if (m_ended)
        return;
    m_ended = true;
    // Finished posts no message of the other kind, so its closing line is fetched here.
    ShowPending();
    const bool close = m_closeWhenDone->isChecked() || m_macroMode;
    // Only a user's choice is saved, and only if it changed: box checked and setting 0 stores 1
    // and marks the settings modified. A macro closes in any case and leaves the setting alone.
    if (!m_macroMode && close != (Wnd.bCloseOnCompletion != 0)) {
        Wnd.bCloseOnCompletion = close;
        MarkModified();
    }
    // With an options text the dialog closes too, whatever the setting says.
    if (close || m_hasOptionsText) {
        done(QDialog::Accepted);
        return;
    }
    ShowButton(false);
    // An abort request may have disabled the button, and it is now needed for closing.
    m_button->setEnabled(true);
}

void CDlgFileTransferProgress::OnAbort()
{
    if (m_ended) {
        done(QDialog::Accepted);
        return;
    }
    switch (AbortActionOf(FileTransferState())) {
    case AbortAction::RequestAbort:
        // Disabled so that the request goes out once. The dialog stays open until Finished brings
        // the end.
        m_button->setEnabled(false);
        CancelFileTransfer();
        break;
    case AbortAction::EndDialog:
        CancelFileTransfer(); // no host answer yet: the transfer ends at once
        done(QDialog::Accepted);
        break;
    case AbortAction::Stay:
        break;
    }
}

// Escape and the window's close button arrive here. The inherited reject would close the dialog
// while the transfer goes on.
void CDlgFileTransferProgress::reject() { OnAbort(); }

// ---- the Transfer menu ----

void RunFileTransferCommand(QWidget* owner, bool (*policyDisabled)(int code))
{
    CDlgFileTransfer dialog(owner, policyDisabled);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Created only after Start was pressed, because its constructor copies the block that OnStart
    // has just stored.
    CDlgFileTransferProgress progress(owner);
    progress.Run();
}

void RunTransferSettingsCommand(QWidget* owner)
{
    CDlgFileTransferOptions dialog(owner);
    dialog.exec();
}

int RunMacroTransfer(QWidget* owner, const FileTransferBlock& block)
{
    CDlgFileTransferProgress progress(owner, &block);
    // Must precede Run, which hides the close box in macro mode; OnTransferDone then closes
    // without asking.
    progress.SetMacroMode();
    return progress.Run();
}
