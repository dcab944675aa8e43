/*
 * Shows the open and save dialogs for session files and passes the chosen path on to the core
 * functions that load or write it. A FileDialogRequest describes each dialog, and the
 * SessionFileDialog constructor turns it into filters, folder and extra controls. The functions at
 * the end run the dialog, return false on Cancel and otherwise act on the path. The state of the
 * auto-connect box goes out through the global Wnd.
 */
#include "core/ui/session_file_dialogs.h"

#include "core/session_file.h"
#include "core/session_file_host.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr unsigned IDS_DISABLE_AUTO_CONNECT = 62003;
constexpr unsigned IDS_SHORTCUT_OPTIONS = 62004;

QString Res(unsigned id) { return QString::fromStdString(LoadResString(id).value_or("")); }

QStringList NameFilters(const FileFilterList& filters)
{
    return QString::fromStdString(NameFilterString(filters)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

} // namespace

SessionFileDialog::SessionFileDialog(QWidget* parent, const FileDialogRequest& r) : QFileDialog(parent)
{
    // Set before the rest, as the rows added below need Qt's own dialog with its grid layout; a
    // native one offers no grid to extend.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite); // the save-session check asks itself
    setWindowTitle(QString::fromStdString(r.title));
    setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setFilter(filter() & ~QDir::CaseSensitive); // "Payroll.DCNF" shows under "*.dcnf"
    setNameFilters(NameFilters(r.filters));
    // Comes after setNameFilters(), since it reads the filter names and the selected one back from
    // the dialog.
    FollowExecutablesOnly(r.filters);
    setDefaultSuffix(QString::fromStdString(r.defaultSuffix));
    if (!r.folder.empty())
        setDirectory(QString::fromStdString(r.folder));
    if (!r.proposedName.empty())
        selectFile(QString::fromStdString(r.proposedName));
    if (r.autoConnectBox)
        AddAutoConnectBox();
    if (r.shortcutControls)
        AddShortcutControls();
    m_confirmTarget = r.shortcutControls;
}

// While a filter of programs is chosen only the files that may be run are listed.
void SessionFileDialog::FollowExecutablesOnly(const FileFilterList& filters)
{
    // The filters are copied, as the connection outlives the request. The position of the chosen
    // text in nameFilters() serves as the index into them, so both lists must keep the same order;
    // a text that is not found gives -1 and counts as a filter without the programs-only mark.
    auto apply = [this, filters](const QString& chosen) {
        const qsizetype i = nameFilters().indexOf(chosen);
        const bool executables = i >= 0 && static_cast<size_t>(i) < filters.size() && filters[static_cast<size_t>(i)].executablesOnly;
        setFilter(executables ? filter() | QDir::Executable : filter() & ~QDir::Executable);
    };
    connect(this, &QFileDialog::filterSelected, this, apply);
    apply(selectedNameFilter());
}

void SessionFileDialog::AddRow(QWidget* widget)
{
    // rowCount() is the first free row: in a grid of 4 rows and 3 columns the widget goes into row
    // 4 across all 3 columns, and the next one into row 5.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
}

void SessionFileDialog::AddAutoConnectBox()
{
    // The box starts unchecked in every dialog; its state when the dialog closes, by OK
    // or Cancel, decides whether the next load connects.
    m_autoConnectBox = new QCheckBox(Res(IDS_DISABLE_AUTO_CONNECT), this);
    m_autoConnectBox->setObjectName(QStringLiteral("disableAutoConnect"));
    AddRow(m_autoConnectBox);
    // The signal comes before exec() returns, so the flag is already set when DoFileOpenDialog()
    // goes on with the chosen file.
    connect(this, &QDialog::finished, this, [this] { Wnd.bDisableAutoConnect = m_autoConnectBox->isChecked(); });
}

void SessionFileDialog::AddShortcutControls()
{
    ISessionFileHost& host = SessionFileHost();
    m_shortcutText = new QLabel(QString::fromStdString(host.DescribeShortcutLocations()), this);
    m_shortcutText->setObjectName(QStringLiteral("shortcutLocations"));
    m_shortcutText->setWordWrap(true);
    AddRow(m_shortcutText);
    m_shortcutOptions = new QPushButton(Res(IDS_SHORTCUT_OPTIONS), this);
    m_shortcutOptions->setObjectName(QStringLiteral("shortcutOptions"));
    m_shortcutOptions->setVisible(host.HasShortcuts());
    AddRow(m_shortcutOptions);
    connect(m_shortcutOptions, &QPushButton::clicked, this, [this] {
        SessionFileHost().ShowShortcutOptions(this);
        m_shortcutText->setText(QString::fromStdString(SessionFileHost().DescribeShortcutLocations()));
    });
}

QString SessionFileDialog::ChosenPath() const
{
    QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void SessionFileDialog::accept()
{
    // Without the call to the base class the dialog is not closed and exec() keeps running, so the
    // user can choose another name.
    if (m_confirmTarget && !ConfirmCreateFile(ChosenPath().toStdString()))
        return; // stays open
    QFileDialog::accept();
}

bool DoFileOpenDialog(QWidget* owner, unsigned command, char* outPath, bool start)
{
    SessionFileDialog dialog(owner, OpenDialogRequest(command));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return OpenDialogChosen(command, dialog.ChosenPath().toStdString(), outPath, start);
}

bool SaveSessionFileAs(QWidget* owner, int mode, bool fit, std::string* chosen)
{
    SessionFileDialog dialog(owner, SaveDialogRequest(mode, fit));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    std::string path = dialog.ChosenPath().toStdString();
    // The path of a print file is handed back and nothing is written here; otherwise the
    // configuration is saved at once through SaveAsChosen().
    if (mode == kSavePrintFile) {
        if (chosen)
            *chosen = path;
        return true;
    }
    return SaveAsChosen(path, fit);
}

bool SaveSessionFile(QWidget* owner)
{
    if (Wnd.szSessionFile[0])
        return WriteSessionFile(Wnd.szSessionFile, false);
    return SaveSessionFileAs(owner, kSaveSession, false);
}
