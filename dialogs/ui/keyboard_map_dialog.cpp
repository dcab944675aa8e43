/*
 * Lets the user pick, edit, delete or view keyboard maps, with the choice held in the combo box
 * until OK copies it to Wnd. List entry 0 is the built-in map and entry i stands for m_names[i -
 * 1], so FillList replaces both together and SelectEntry keeps the buttons in step. The map editor
 * runs as a child process while the dialog stays usable; a detached thread waits for it and posts
 * the result back to the GUI thread. Deleting a map acts on the folder at once and is not undone
 * by Cancel.
 */
#include "dialogs/ui/keyboard_map_dialog.h"

#include "core/message_box.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/keyboard_map_rules.h"
#include "keymaps/map_command_line.h"
#include "platform/child_process.h"
#include "platform/string_table.h"
#include "terminal/key_translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>

#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

constexpr unsigned kBuiltInMap = 61315, kMapGone = 61243, kAskDelete = 61244;
constexpr unsigned kNotDeleted = 10940, kBuiltInNotDeleted = 10941;

QString BuiltInText() { return QString::fromStdString(LoadResString(kBuiltInMap).value_or("")); }

// Callers append a file name directly, so the configured folder must end with its own separator.
std::string MapFolder() { return Wnd.szKeyMapDir; }

// An empty name stands for the built-in map. strncpy writes no terminator when the name fills the
// buffer, so the last byte is set by hand and a longer name is cut.
void SetCurrentKeyMap(const std::string& name)
{
    std::strncpy(Wnd.szCurrentKeyMap, name.c_str(), sizeof Wnd.szCurrentKeyMap - 1);
    Wnd.szCurrentKeyMap[sizeof Wnd.szCurrentKeyMap - 1] = '\0';
}

void MarkModified()
{
    Wnd.bModified = 1;
    UpdateWindowTitle();
}

} // namespace

CDlgKeyboardMap::CDlgKeyboardMap(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Keyboard");
    m_pMaps = new QComboBox(this);
    m_pMaps->setObjectName("maps");
    m_pEdit = new QPushButton("&Edit...", this);
    m_pEdit->setObjectName("edit");
    auto* newMap = new QPushButton("&New...", this);
    newMap->setObjectName("new");
    m_pDelete = new QPushButton("&Delete", this);
    m_pDelete->setObjectName("delete");
    auto* view = new QPushButton("&View...", this);
    view->setObjectName("view");
    m_pBuffer = new QCheckBox("&Type-ahead", this);
    m_pBuffer->setObjectName("buffer");
    m_pDragDrop = new QCheckBox("Edit maps with the &graphical designer", this);
    m_pDragDrop->setObjectName("dragdrop");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pMaps, 0, 0, 1, 4);
    grid->addWidget(m_pEdit, 1, 0);
    grid->addWidget(newMap, 1, 1);
    grid->addWidget(m_pDelete, 1, 2);
    grid->addWidget(view, 1, 3);
    grid->addWidget(m_pBuffer, 2, 0, 1, 4);
    grid->addWidget(m_pDragDrop, 3, 0, 1, 4);
    grid->addWidget(buttons, 4, 0, 1, 4);
    // Push buttons in a QDialog are auto-default, so Enter could press one of these instead of OK.
    for (QPushButton* b : {m_pEdit, newMap, m_pDelete, view})
        b->setAutoDefault(false);

    FillList(ListKeyMaps(MapFolder()));
    int entry = EntryOfCurrentMap(Wnd.szCurrentKeyMap, m_names);
    // The named map is no longer in the folder. The session falls back to the built-in map right
    // here, so the change stands even after Cancel.
    if (entry < 0) {
        MsgBoxFormat(MB_OK | MB_ICONINFORMATION, kMapGone, std::string(Wnd.szCurrentKeyMap));
        SetCurrentKeyMap("");
        MarkModified();
        entry = 0;
    }
    SelectEntry(entry);
    m_pBuffer->setChecked(Wnd.bTypeAhead != 0);
    m_pDragDrop->setChecked(Wnd.bDragDropMapper != 0);

    connect(m_pMaps, &QComboBox::currentIndexChanged, this, [this](int i) { SelectEntry(i); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { LaunchMapEditor(true); });
    connect(newMap, &QPushButton::clicked, this, [this] { LaunchMapEditor(false); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(view, &QPushButton::clicked, this, [this] { OnView(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgKeyboardMap::FillList(const std::vector<std::string>& names)
{
    // clear and addItem move the current index; unblocked, they would call SelectEntry on a
    // half-filled list.
    QSignalBlocker quiet(m_pMaps);
    m_names = names;
    m_pMaps->clear();
    m_pMaps->addItem(BuiltInText());
    for (const std::string& name : m_names)
        m_pMaps->addItem(QString::fromStdString(name));
}

void CDlgKeyboardMap::SelectEntry(int entry)
{
    {
        QSignalBlocker quiet(m_pMaps);
        m_pMaps->setCurrentIndex(entry);
    }
    const bool map = entry > 0;
    m_pEdit->setEnabled(map && !m_names.empty());
    m_pDelete->setEnabled(map);
}

void CDlgKeyboardMap::RefreshMapList()
{
    // FillList overwrites m_names, so the old names are copied first for EntryAfterRefresh to
    // compare with.
    std::vector<std::string> old = m_names;
    FillList(ListKeyMaps(MapFolder()));
    SelectEntry(EntryAfterRefresh(old, m_names, Wnd.szCurrentKeyMap));
    m_pBuffer->setChecked(Wnd.bTypeAhead != 0);
}

void CDlgKeyboardMap::LaunchMapEditor(bool edit)
{
    const std::string folder = MapFolder();
    const std::vector<std::string> args =
        EditorArguments(folder, edit, MapFileOfEntry(m_pMaps->currentIndex(), m_names));
    const pid_t pid = StartChild(EditorProgram(Wnd.strProgramDir, m_pDragDrop->isChecked()), args, Wnd.strProgramDir);
    if (pid == 0)
        return;
    QPointer<CDlgKeyboardMap> dialog(this);
    // Waiting blocks, hence the thread. It takes the folder by value because the dialog may be
    // closed before the editor ends, and removes the default-named file before the refresh is
    // posted.
    std::thread([pid, folder, dialog] {
        const int code = WaitChild(pid);
        ::unlink((folder + kDefaultMapName).c_str());
        // Posted to qApp, which outlives the dialog, so the QPointer is tested on the GUI thread,
        // where the dialog is also destroyed, and cannot become null between test and use.
        QMetaObject::invokeMethod(qApp, [code, dialog] {
            if (!dialog)
                return;
            if (code == kMapExitSaved)
                dialog->RefreshMapList();
            dialog->raise();
            dialog->activateWindow();
        }, Qt::QueuedConnection);
    }).detach();
}

void CDlgKeyboardMap::OnDelete()
{
    const int entry = m_pMaps->currentIndex();
    if (entry <= 0) {
        MsgBox(MB_OK | MB_ICONSTOP, kBuiltInNotDeleted);
        return;
    }
    const std::string name = m_names[entry - 1];
    if (MsgBoxFormat(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, kAskDelete, name) != IDYES)
        return;
    if (::unlink((MapFolder() + name + kMapExtension).c_str()) != 0) {
        MsgBox(MB_OK | MB_ICONSTOP, kNotDeleted);
        m_pMaps->setFocus();
        return;
    }
    m_names.erase(m_names.begin() + (entry - 1));
    {
        QSignalBlocker quiet(m_pMaps);
        m_pMaps->removeItem(entry);
    }
    // Selects the entry above the removed one: deleting entry 3 erases m_names[2] and selects 2,
    // deleting entry 1 falls back to the built-in map.
    SelectEntry(entry - 1);
    m_pMaps->setFocus();
}

void CDlgKeyboardMap::OnView()
{
    if (StartViewerProgram())
        accept();
}

void CDlgKeyboardMap::accept()
{
    const int entry = m_pMaps->currentIndex();
    const std::string name = entry > 0 ? m_names[entry - 1] : std::string();
    const bool buffer = m_pBuffer->isChecked(), dragDrop = m_pDragDrop->isChecked();
    if ((Wnd.bTypeAhead != 0) != buffer || (Wnd.bDragDropMapper != 0) != dragDrop ||
        !SameMapName(Wnd.szCurrentKeyMap, name)) {
        Wnd.bTypeAhead = buffer;
        Wnd.bDragDropMapper = dragDrop;
        SetCurrentKeyMap(name);
        MarkModified();
    }
    // Runs even when no setting differs, since the editor may have rewritten the file behind an
    // unchanged name.
    LoadKeyboardMap(false);
    QDialog::accept();
}

void RunKeyboardMapDialog(QWidget* parent)
{
    CDlgKeyboardMap dialog(parent);
    dialog.exec();
}
