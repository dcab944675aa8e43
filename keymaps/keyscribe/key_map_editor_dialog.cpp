/*
 * Runs the dialog that places functions on the keys of a map and saves the result. The combo boxes
 * carry table rows as item data, and the key list is rebuilt from the model for m_nState whenever
 * the choice of function, key or state requires it. Assigning and unassigning change the model in
 * memory and set m_bChanged; Save writes the file, clears that flag and sets the exit code.
 * Closing goes through OnOK, which asks about unsaved changes first.
 */
#include "keymaps/keyscribe/key_map_editor_dialog.h"

#include "keymaps/programs/map_program.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr unsigned kSaveAsNewText = 20, kSaveAsText = 22, kNoKeyText = 50, kCaption = 51;
constexpr unsigned kAskSave = 54, kReverted = 55, kSaveFailed = 56, kReplaceFunction = 57;
constexpr unsigned kReservedName = 58, kReplaceMap = 59, kMapNameLabel = 60;
const char* const kStateNames[kEditorStates] = {"&Normal", "&Shift", "&Ctrl"};

QString Latin1(const char* text) { return QString::fromLatin1(text); }

} // namespace

CDlgKeyMapEditor::CDlgKeyMapEditor(const MapCommandLine& args, QWidget* parent)
    : QDialog(parent), m_args(args), m_strCaption(MapString(kCaption))
{
    setWindowTitle(m_strCaption);
    m_pFunctions = new QComboBox(this);
    m_pKeys = new QComboBox(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("&Function:", this), 0, 0);
    grid->addWidget(m_pFunctions, 0, 1);
    grid->addWidget(new QLabel("&Key:", this), 1, 0);
    grid->addWidget(m_pKeys, 1, 1);
    auto* states = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int s = 0; s < kEditorStates; ++s) {
        m_pStates[s] = new QRadioButton(kStateNames[s], this);
        group->addButton(m_pStates[s], s);
        states->addWidget(m_pStates[s]);
    }
    grid->addLayout(states, 2, 1);
    auto* buttons = new QHBoxLayout;
    m_pAssign = new QPushButton("A&ssign", this);
    m_pUnassign = new QPushButton("&Unassign", this);
    m_pSaveAs = new QPushButton(MapString(m_args.bNew ? kSaveAsNewText : kSaveAsText), this);
    m_pRevert = new QPushButton("&Revert", this);
    m_pOK = new QPushButton("OK", this);
    auto* close = new QPushButton("Close", this);
    for (QPushButton* b : {m_pAssign, m_pUnassign, m_pSaveAs, m_pRevert, m_pOK, close}) {
        // Otherwise Enter would press the button that has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);

    m_model.LoadMap(m_args.strFolder + m_args.strFileName);
    // Row 0 means no function and is left out. Item 0 is therefore row 1, so code must read the
    // row from the item data, not from the index.
    for (int f = 1; f < kEditorFunctionRows; ++f)
        m_pFunctions->addItem(Latin1(EditorFunctionTable[f].pszName), f);

    connect(m_pFunctions, &QComboBox::activated, this, [this] { OnFunctionChanged(); });
    connect(m_pKeys, &QComboBox::activated, this, [this] { OnKeyChanged(); });
    connect(group, &QButtonGroup::idClicked, this, [this](int s) { OnStateButton(s); });
    connect(m_pAssign, &QPushButton::clicked, this, [this] { OnAssign(); });
    connect(m_pUnassign, &QPushButton::clicked, this, [this] { OnUnassign(); });
    connect(m_pSaveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
    connect(m_pRevert, &QPushButton::clicked, this, [this] { OnRevert(); });
    connect(m_pOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });

    // The activated signal is sent for the user's choices, not for setCurrentIndex, so the first
    // function has to be shown by an explicit call, after the map is loaded.
    m_pFunctions->setCurrentIndex(0);
    OnFunctionChanged();
    m_pOK->setEnabled(false);
}

int CDlgKeyMapEditor::Ask(unsigned id, int buttons, const QString& arg)
{
    QString text = MapString(id);
    text.replace("%s", arg);
    QMessageBox box(QMessageBox::Question, m_strCaption, text, QMessageBox::StandardButtons(buttons), this);
    return box.exec();
}

int CDlgKeyMapEditor::SelectedFunction() const { return m_pFunctions->currentData().toInt(); }

// Turns the entry for no key, stored as kEditorLastKeyRow, into 0. An empty list gives 0 too,
// since its invalid item data converts to 0.
int CDlgKeyMapEditor::SelectedKey() const
{
    int row = m_pKeys->currentData().toInt();
    return row == kEditorLastKeyRow ? 0 : row;
}

// Set m_nState first, as the list depends on it. Key 0 selects the entry for no key, and a row
// that this state does not offer falls back to the first entry, so a caller that needs the outcome
// must read SelectedKey again.
void CDlgKeyMapEditor::FillKeyList(int keyRowToSelect)
{
    m_pKeys->clear();
    for (int row : m_model.KeyList(m_nState)) {
        QString name = row == kEditorLastKeyRow ? MapString(kNoKeyText) : Latin1(EditorPcKeyTable[row].pszName);
        m_pKeys->addItem(name, row);
    }
    int at = m_pKeys->findData(keyRowToSelect == 0 ? kEditorLastKeyRow : keyRowToSelect);
    m_pKeys->setCurrentIndex(at >= 0 ? at : 0);
}

// Checking a button from code does not send idClicked, so this does not lead back into
// OnStateButton.
void CDlgKeyMapEditor::SetStateButtons(bool enabled, bool checked)
{
    for (int s = 0; s < kEditorStates; ++s) {
        m_pStates[s]->setEnabled(enabled);
        m_pStates[s]->setAutoExclusive(false);
        m_pStates[s]->setChecked(checked && s == m_nState);
        m_pStates[s]->setAutoExclusive(true);
    }
}

void CDlgKeyMapEditor::OnFunctionChanged()
{
    const EditorPlace& p = m_model.Place(SelectedFunction());
    // A negative state means that the function is on no key; m_nState then keeps its value.
    bool placed = p.nState >= 0;
    if (placed) {
        m_nState = p.nState;
        m_reference = p;
    }
    FillKeyList(placed ? p.nKeyRow : 0);
    SetStateButtons(placed, placed);
    m_pUnassign->setEnabled(placed);
    m_pAssign->setEnabled(false);
}

void CDlgKeyMapEditor::OnKeyChanged()
{
    int key = SelectedKey();
    if (key == 0) {
        SetStateButtons(false, false);
        m_pAssign->setEnabled(false);
        return;
    }
    SetStateButtons(true, true);
    FillKeyList(key);
    // The refill may have moved the selection, so it is read again before it decides on Assign.
    // The place in m_reference is not offered: if that is state 1, row 12, the same row in state 2
    // enables the button.
    key = SelectedKey();
    m_pAssign->setEnabled(key != 0 && !(m_reference == EditorPlace{m_nState, key}));
}

void CDlgKeyMapEditor::OnStateButton(int state)
{
    // Must change before OnKeyChanged, which refills the list for this state.
    m_nState = state;
    OnKeyChanged();
}

void CDlgKeyMapEditor::OnAssign()
{
    int f = SelectedFunction(), key = SelectedKey();
    if (key == 0)
        return;
    // Only a different function on the key calls for the question. Any answer but Yes leaves the
    // model alone and puts the display back to the function's present place.
    int occupant = m_model.FunctionAt(m_nState, key);
    if (occupant != 0 && occupant != f &&
        Ask(kReplaceFunction, QMessageBox::Yes | QMessageBox::No, Latin1(EditorFunctionTable[occupant].pszName)) !=
            QMessageBox::Yes) {
        OnFunctionChanged();
        return;
    }
    m_model.Assign(f, key, m_nState);
    m_reference = {m_nState, key};
    m_bChanged = true;
    m_pAssign->setEnabled(false);
    m_pOK->setEnabled(true);
    m_pUnassign->setEnabled(true);
}

void CDlgKeyMapEditor::OnUnassign()
{
    m_model.Unassign(SelectedFunction());
    m_reference = {};
    FillKeyList(0);
    SetStateButtons(false, false);
    m_pAssign->setEnabled(false);
    m_pUnassign->setEnabled(false);
    m_bChanged = true;
    m_pOK->setEnabled(true);
}

// After a failure m_bChanged is left as it was, so closing still asks about the changes.
bool CDlgKeyMapEditor::Save(const std::string& target)
{
    if (!m_model.SaveMap(target)) {
        ShowMapStop(this, m_strCaption, kSaveFailed);
        return false;
    }
    m_bChanged = false;
    m_nExitCode = kMapExitSaved;
    return true;
}

bool CDlgKeyMapEditor::OnSaveAs()
{
    QDir folder(QString::fromStdString(m_args.strFolder));
    QStringList names;
    // The default map is not suggested as a target. Dropping four characters turns work.kmp into
    // work.
    for (const QString& f : folder.entryList({"*.kmp"}, QDir::Files, QDir::Name))
        if (f.compare(kDefaultMapName, Qt::CaseInsensitive) != 0)
            names << f.chopped(4);
    QString preset = m_args.bEdit ? QString::fromStdString(m_args.strFileName).remove(".kmp") : QString();
    int current = names.indexOf(preset);
    // The edited map may be absent from the list, so its name is put in front. Without a preset,
    // current stays -1 and the box opens on the first name.
    if (current < 0 && !preset.isEmpty()) {
        names.prepend(preset);
        current = 0;
    }
    bool ok = false;
    QString name = QInputDialog::getItem(this, m_strCaption, MapString(kMapNameLabel), names, std::max(current, 0),
                                         true, &ok);
    if (!ok)
        return false;
    std::string plain = QFile::encodeName(name.trimmed()).toStdString();
    if (IsReservedMapName(plain)) {
        ShowMapStop(this, m_strCaption, kReservedName);
        return false;
    }
    std::string file = MapFileName(plain);
    std::string target = m_args.strFolder + file;
    // Writing back to the file the map came from needs no question; replacing another existing
    // file does.
    if (target != m_model.SourcePath() && QFile::exists(QString::fromStdString(target)) &&
        Ask(kReplaceMap, QMessageBox::Yes | QMessageBox::No, name) != QMessageBox::Yes)
        return false;
    bool saved = Save(target);
    if (saved)
        m_args.strFileName = file;
    m_pOK->setEnabled(saved);
    return saved;
}

void CDlgKeyMapEditor::OnRevert()
{
    m_pRevert->setEnabled(false);
    m_nState = 0;
    m_reference = {};
    m_bChanged = false;
    // The model must be reloaded before OnFunctionChanged, which takes the key and state it shows
    // from there.
    m_model.LoadMap(m_model.SourcePath());
    m_pFunctions->setCurrentIndex(0);
    OnFunctionChanged();
    QMessageBox::information(this, m_strCaption, MapString(kReverted));
    m_pRevert->setEnabled(true);
}

// With nothing changed, the dialog closes at once and keeps the exit code that an earlier Save may
// have set. Otherwise Cancel keeps it open, No closes it as not saved, and Yes writes to the
// source path, or goes to OnSaveAs if that path contains the default map's name.
void CDlgKeyMapEditor::OnOK()
{
    if (!m_bChanged) {
        m_bClosing = true;
        QDialog::done(Accepted);
        return;
    }
    int answer = Ask(kAskSave, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return;
    if (answer == QMessageBox::No) {
        m_nExitCode = kMapExitNotSaved;
    } else if (m_model.SourcePath().find(kDefaultMapName) == std::string::npos) {
        if (!Save(m_model.SourcePath()))
            return;
    } else if (!OnSaveAs()) {
        if (Ask(kAskSave, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        m_nExitCode = kMapExitNotSaved;
    }
    // Lets a later call of done pass. The qualified call below skips the override, which would
    // otherwise be the way back into OnOK.
    m_bClosing = true;
    QDialog::done(Accepted);
}

// Esc, the window's close box and the Close button arrive here, so they work even while the OK
// button is disabled.
void CDlgKeyMapEditor::reject() { OnOK(); }

// Sends a close that did not start in OnOK back to it. The value r is then dropped: OnOK finishes
// with Accepted, and m_nExitCode tells whether the map was saved.
void CDlgKeyMapEditor::done(int r)
{
    if (m_bClosing)
        QDialog::done(r);
    else
        OnOK();
}
