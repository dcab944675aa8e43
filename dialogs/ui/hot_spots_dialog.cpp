/*
 * Lets the user pick, edit and save named sets of hot spots, and puts the chosen set into use.
 * Edits go to a working copy, m_work, whose unsaved state is m_modified; m_name is the set it
 * belongs to, empty for a new one. Saving copies m_work into the running list and writes that list
 * to the file, after which LoadSets can rebuild the working copy, set names and controls from the
 * file. Initialise has to run once after construction and before the dialog is shown. OK stores
 * the settings in Wnd and rereads the set from the file, so unsaved edits do not reach the running
 * list that way.
 */
#include "dialogs/ui/hot_spots_dialog.h"

#include "core/format_text.h"
#include "core/message_box.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "dialogs/ui/hot_spot_edit_dialogs.h"
#include "terminal/color_scheme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <span>

namespace {

constexpr unsigned IDS_SAVE_FAILED = 61227, IDS_ASK_DELETE = 61231, IDS_NO_SET_NAME = 61276,
                   IDS_ASK_SAVE_SET = 61277, IDS_LOAD_FAILED = 61278, IDS_ASK_SAVE_FIRST = 61279,
                   IDS_ASK_DEFAULT = 61280, IDS_FILE_FAILED = 61281, IDS_DEFAULT_SET = 61315,
                   IDS_NO_SET_CAPTION = 61322, IDS_SET_CAPTION = 61323, IDS_FIRST_COLUMN = 61378;
// kColumns has to match the seven cells of HotSpotRowCells and the run of header texts from
// IDS_FIRST_COLUMN, 61378 to 61384.
constexpr int kColumns = 7, kColumnWidth = 60;

// The controls that follow each part of the enabling.
constexpr unsigned kSetsAndList[] = {5032, 5010, 5045, 5030, 5049, 5035, 5050, 5052};
// Apart from the other list controls because deleting needs a definition to delete;
// HotSpotControls gets the size of m_work for such decisions.
constexpr unsigned kDeleteDef[] = {5043};
constexpr unsigned kNewSet[] = {5054, 5055};
constexpr unsigned kSetCommands[] = {5034, 5033, 5051, 5053};

// Converts byte for byte, so every value from 0 to 255 becomes one character; the text ends at the
// first zero byte.
QString Latin1(const std::string& s) { return QString::fromLatin1(s.c_str()); }

std::string DefaultSetName() { return ResText(IDS_DEFAULT_SET).toStdString(); }

// Copies the definitions, so the caller's list keeps its own order while the running one is
// sorted. The hits are cleared because they were found with the old definitions, and the flag asks
// for a new scan.
void ReplaceRunningSet(const std::string& name, const std::vector<CHotSpotDef>& defs)
{
    CHotSpotList& running = HotSpots();
    running.defs = defs;
    running.strSet = name;
    running.SortByLength();
    running.ClearHits();
    Wnd.bRescanHotSpots = 1;
}

// The set as the file holds it now; nothing when it cannot be read.
std::optional<std::vector<CHotSpotDef>> ReadSet(const std::string& name)
{
    // Loads into a list of its own, so that reading a set leaves the running hot spots alone.
    CHotSpotList read;
    if (name.empty() || !read.Load(name))
        return std::nullopt;
    return read.defs;
}

} // namespace

// Creates the controls only; their contents come from Initialise.
CDlgHotSpots::CDlgHotSpots(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg136"));
    setWindowTitle(QStringLiteral("Hot Spots"));
    Build();
    InstallDialogHelp(this);
}

void CDlgHotSpots::Build()
{
    auto* grid = new QGridLayout(this);
    m_useBox = Control(new QCheckBox(QStringLiteral("&Use hot spots"), this), 5013);
    grid->addWidget(m_useBox, 0, 0, 1, 2);

    auto* sets = new QHBoxLayout;
    sets->addWidget(Control(new QLabel(QStringLiteral("Hot-spot &set:"), this), 5050));
    m_setList = Control(new QComboBox(this), 5032);
    m_setList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sets->addWidget(m_setList, 1);
    grid->addLayout(sets, 1, 0, 1, 2);

    m_group = Control(new QGroupBox(this), 5049);
    auto* inside = new QGridLayout(m_group);
    inside->addWidget(Control(new QLabel(QStringLiteral("&Definitions:"), m_group), 5052), 0, 0);
    m_list = Control(new QTreeWidget(m_group), 5010);
    m_list->setColumnCount(kColumns);
    QStringList headers;
    for (int c = 0; c < kColumns; ++c)
        headers << ResText(IDS_FIRST_COLUMN + unsigned(c));
    m_list->setHeaderLabels(headers);
    for (int c = 0; c < kColumns; ++c)
        m_list->setColumnWidth(c, kColumnWidth);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    inside->addWidget(m_list, 1, 0, 1, 4);
    // The two entries without a method call ones that take an argument, so they are connected by
    // hand at the end of Build.
    const struct {
        unsigned id;
        const char* text;
        void (CDlgHotSpots::*run)();
    } buttons[] = {
        {5045, "&Add...", &CDlgHotSpots::AddDefinition},
        {5043, "&Delete", &CDlgHotSpots::DeleteDefinition},
        {5030, "De&fault Set", nullptr},
        {5054, "&New Set", &CDlgHotSpots::NewSet},
        {5034, "Save and &Use", &CDlgHotSpots::SaveAndUse},
        {5035, "Save &As...", nullptr},
        {5033, "Delete Se&t", &CDlgHotSpots::DeleteSet},
    };
    int column = 0;
    for (const auto& b : buttons) {
        auto* button = Control(new QPushButton(QString::fromLatin1(b.text), m_group), b.id);
        // Four buttons to a row from grid row 2 on: the sixth, with column 5, lands in row 3,
        // column 1. An eighth button still fits; a ninth would run into the labels in row 4.
        inside->addWidget(button, 2 + column / 4, column % 4);
        ++column;
        if (b.run)
            connect(button, &QPushButton::clicked, this, [this, run = b.run] { (this->*run)(); });
    }
    inside->addWidget(Control(new QLabel(QStringLiteral("Changes are saved in the set at once."), m_group), 5051), 4, 0, 1, 2);
    inside->addWidget(Control(new QLabel(QStringLiteral("A new set starts empty."), m_group), 5055), 4, 2, 1, 2);
    inside->addWidget(Control(new QLabel(QString(), m_group), 5053), 5, 0, 1, 4);
    grid->addWidget(m_group, 2, 0, 1, 2);

    auto* colours = new QGroupBox(QStringLiteral("Button colours"), this);
    auto* colourRows = new QGridLayout(colours);
    m_schemeColors = Control(new QRadioButton(QStringLiteral("From the &colour scheme"), colours), 5078);
    m_standardColors = Control(new QRadioButton(QStringLiteral("S&tandard colours"), colours), 5079);
    m_blackText = Control(new QCheckBox(QStringLiteral("&Black text"), colours), 5076);
    auto* group = new QButtonGroup(this);
    group->addButton(m_schemeColors, 0);
    group->addButton(m_standardColors, 1);
    colourRows->addWidget(m_schemeColors, 0, 0);
    colourRows->addWidget(m_standardColors, 1, 0);
    colourRows->addWidget(m_blackText, 1, 1);
    grid->addWidget(colours, 3, 0, 1, 2);
    grid->addWidget(OkCancelButtons(this), 4, 0, 1, 2);

    // clicked and the combo box's activated come from user actions alone, so LoadSets can set the
    // check box and the selection without starting UseChanged or SetChosen.
    connect(m_useBox, &QCheckBox::clicked, this, [this](bool on) { UseChanged(on); });
    connect(m_standardColors, &QRadioButton::toggled, m_blackText, &QWidget::setEnabled);
    connect(m_setList, &QComboBox::activated, this, [this] { SetChosen(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { EditDefinition(); });
    connect(findChild<QPushButton*>(QStringLiteral("ctl5030")), &QPushButton::clicked, this, [this] { LoadDefaultSet(true); });
    connect(findChild<QPushButton*>(QStringLiteral("ctl5035")), &QPushButton::clicked, this, [this] { SaveSetAs({}); });
}

void CDlgHotSpots::Initialise()
{
    // m_use and m_name come first because LoadSets reads both: the name picks the set to load, the
    // flag sets the check box and the enabling.
    m_use = Wnd.bUseHotSpots != 0;
    m_name = Wnd.strHotSpotScheme;
    m_blackText->setChecked(Wnd.bHotSpotBlackText != 0);
    const bool standard = Wnd.bHotSpotOwnColors == 0;
    (standard ? m_standardColors : m_schemeColors)->setChecked(true);
    // Needed besides the toggled connection: when the scheme colours are chosen, the standard
    // button was never checked, sends no signal, and the black-text box would stay enabled.
    m_blackText->setEnabled(standard);
    LoadSets();
    ApplyEnabling();
    if (m_use && NeedsDefaultSet())
        LoadDefaultSet(false);
}

// Drops the working copy and rebuilds everything from the file for the set in m_name; a name the
// file no longer has is cleared, which leaves an empty list. m_modified is not touched, so callers
// set it to suit. False when the set names could not be read.
bool CDlgHotSpots::LoadSets()
{
    m_work.clear();
    m_sets.clear();
    m_setList->clear();
    m_list->clear();
    const std::optional<std::vector<std::string>> names = CHotSpotList::SetNames();
    if (!names) {
        MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_FILE_FAILED, HotSpotFilePath());
        m_name.clear();
    } else {
        m_sets = *names;
        if (std::find(m_sets.begin(), m_sets.end(), m_name) == m_sets.end())
            m_name.clear();
        if (std::optional<std::vector<CHotSpotDef>> set = ReadSet(m_name))
            m_work = std::move(*set);
        for (const std::string& s : m_sets)
            m_setList->addItem(Latin1(s));
    }
    FillRows();
    // The first item added to an empty combo box becomes current by itself, so without this a
    // dialog with no set name would show the first set as chosen.
    ShowSetSelection();
    m_useBox->setChecked(m_use);
    m_group->setTitle(m_name.empty() ? ResText(IDS_NO_SET_CAPTION)
                                     : Latin1(FormatText(ResText(IDS_SET_CAPTION).toStdString(), {FormatArg(m_name)})));
    ApplyEnabling();
    return names.has_value();
}

// Puts the combo box back on m_name, or on no entry when the name is empty or not in the list.
void CDlgHotSpots::ShowSetSelection()
{
    const auto at = std::find(m_sets.begin(), m_sets.end(), m_name);
    m_setList->setCurrentIndex(m_name.empty() || at == m_sets.end() ? -1 : int(at - m_sets.begin()));
}

void CDlgHotSpots::FillRows()
{
    m_list->clear();
    for (std::size_t i = 0; i < m_work.size(); ++i) {
        auto* row = new QTreeWidgetItem;
        const std::array<std::string, 7> cells = HotSpotRowCells(m_work[i]);
        for (int c = 0; c < kColumns; ++c)
            row->setText(c, Latin1(cells[std::size_t(c)]));
        // The index into m_work, by which EditDefinition and DeleteDefinition find the definition
        // again. It holds only until m_work changes, so the rows are refilled after each change.
        row->setData(0, Qt::UserRole, int(i));
        m_list->addTopLevelItem(row);
    }
}

// Has to be called whenever m_use, m_name or the number of definitions changes, as these three
// decide which controls are enabled.
void CDlgHotSpots::ApplyEnabling()
{
    const HotSpotEnabling e = HotSpotControls(m_use, m_work.size(), !m_name.empty());
    auto apply = [this](std::span<const unsigned> ids, bool on) {
        for (unsigned id : ids)
            if (auto* w = findChild<QWidget*>(QStringLiteral("ctl%1").arg(id)))
                w->setEnabled(on);
    };
    apply(kSetsAndList, e.setsAndList);
    apply(kDeleteDef, e.deleteDef);
    apply(kNewSet, e.newSet);
    apply(kSetCommands, e.setCommands);
}

void CDlgHotSpots::UseChanged(bool on)
{
    m_use = on;
    ApplyEnabling();
    if (on && NeedsDefaultSet())
        LoadDefaultSet(false);
}

// No own set, and the default set (if any) holds no definitions: a set the user filled
// under the default name is never overwritten unasked.
bool CDlgHotSpots::NeedsDefaultSet() const
{
    const std::string def = DefaultSetName();
    if (HasOwnHotSpotSet(m_sets, def))
        return false;
    if (m_sets.empty())
        return true; // nothing to read again, even when the file could not be read
    const std::optional<std::vector<CHotSpotDef>> stored = ReadSet(def);
    return !stored || stored->empty();
}

// Replaces the working list with the built-in definitions and saves them at once under the default
// name. With ask false the user is not questioned, so those callers check NeedsDefaultSet first.
void CDlgHotSpots::LoadDefaultSet(bool ask)
{
    if (ask && MsgBox(MB_YESNO | MB_ICONQUESTION, IDS_ASK_DEFAULT) != IDYES)
        return;
    m_work = DefaultHotSpotSet();
    FillRows();
    m_modified = true;
    // Matters when the save below fails: a successful one ends in LoadSets, which works out the
    // enabling anew.
    for (unsigned id : kNewSet)
        findChild<QWidget*>(QStringLiteral("ctl%1").arg(id))->setEnabled(true);
    SaveSetAs(DefaultSetName());
}

bool CDlgHotSpots::SaveSet()
{
    // Save works on the running list, so the working set has to be there first. If the save then
    // fails, the running list keeps these definitions and m_modified keeps its value.
    ReplaceRunningSet(m_name, m_work);
    if (!HotSpots().Save()) {
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_SAVE_FAILED);
        return false;
    }
    m_modified = false;
    return true;
}

// An empty argument means that the user is asked for the name. True only after a successful save,
// when the sets have been read again and m_sets may have changed.
bool CDlgHotSpots::SaveSetAs(const std::string& given)
{
    std::string name = given;
    if (name.empty()) {
        CDlgHotSpotSetName ask(this);
        ask.SetNames(m_sets, m_name);
        // The name dialog can end because this dialog was closed around it; nothing may be saved
        // then.
        if (ask.exec() != QDialog::Accepted || !isVisible())
            return false;
        name = ask.Name();
        if (name.empty())
            return false;
    }
    const std::string previous = m_name;
    m_name = name;
    if (!SaveSet()) {
        m_name = previous; // the edits stay in the list
        return false;
    }
    LoadSets();
    return true;
}

// The working list's edits saved, when the user wants that, before it is replaced; false
// when the user cancelled or the save failed.
bool CDlgHotSpots::SaveBeforeLeaving()
{
    switch (MsgBoxFormat(MB_YESNOCANCEL | MB_ICONQUESTION, IDS_ASK_SAVE_SET, m_setList->currentText().toStdString())) {
    case IDYES:
        // A new set has no name to save under yet, so the user is asked for one.
        return m_name.empty() ? SaveSetAs({}) : SaveSet();
    case IDNO:
        return true;
    default:
        return false;
    }
}

// A failed save still puts the set as the file holds it into use.
void CDlgHotSpots::SaveAndUse()
{
    SaveSet();
    if (std::optional<std::vector<CHotSpotDef>> set = ReadSet(m_name))
        ReplaceRunningSet(m_name, *set);
    else
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_LOAD_FAILED);
}

void CDlgHotSpots::SetChosen()
{
    const int index = m_setList->currentIndex();
    if (index < 0 || std::size_t(index) >= m_sets.size())
        return;
    // A copy, not a reference: saving under a new name below goes through LoadSets, which clears
    // and refills m_sets.
    const std::string chosen = m_sets[std::size_t(index)];
    if (chosen == m_name)
        return;
    if (m_modified) {
        const int answer = MsgBox(MB_YESNOCANCEL | MB_ICONQUESTION, IDS_ASK_SAVE_FIRST);
        // Answering No leaves saved false but passes the test below, and LoadSets then drops the
        // edits. Only Cancel, or Yes with a failed save, stays with the old set.
        const bool saved = answer == IDYES && (m_name.empty() ? SaveSetAs({}) : SaveSet());
        if (answer == IDCANCEL || (answer == IDYES && !saved)) {
            // The combo box already shows the new choice, so it is put back to the set still being
            // edited.
            ShowSetSelection();
            return;
        }
    }
    m_name = chosen;
    LoadSets();
    m_modified = false;
}

void CDlgHotSpots::DeleteSet()
{
    const int index = m_setList->currentIndex();
    if (m_name.empty() || index < 0)
        return;
    if (MsgBoxFormat(MB_YESNO | MB_ICONQUESTION, IDS_ASK_DELETE, m_name) != IDYES)
        return;
    if (!CHotSpotList::SetNames() || !CHotSpotList::DeleteSet(m_name)) {
        MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_FILE_FAILED, HotSpotFilePath());
        return;
    }
    // m_sets still includes the deleted name here, so index fits the list; LoadSets refreshes it
    // afterwards.
    const std::optional<std::string> next = SetAfterDelete(m_sets, std::size_t(index));
    m_name = next.value_or(std::string());
    // With no set left, hot spots are switched off. This comes before LoadSets, which shows m_use
    // in the check box.
    if (!next)
        m_use = false;
    m_modified = false;
    LoadSets();
}

void CDlgHotSpots::NewSet()
{
    if (m_modified && !SaveBeforeLeaving())
        return;
    // With an empty name LoadSets loads no definitions and selects no set, which is the state of a
    // new set.
    m_name.clear();
    LoadSets();
    // Counts as modified while still empty, so choosing another set asks about saving first.
    m_modified = true;
}

// Changes def only when the user accepted and this dialog is still open; the caller then puts it
// into m_work. The duplicate check runs against the working list, unsaved entries included.
bool CDlgHotSpots::RunEditor(CHotSpotDef& def, int mode)
{
    CDlgEditHotSpot edit(this);
    edit.SetHotSpot(def, mode);
    edit.SetDuplicateCheck(
        [this](const std::string& text) { return FindHotSpotDuplicate(m_work, text, m_editing); });
    if (edit.exec() != QDialog::Accepted || !edit.Accepted() || !isVisible())
        return false;
    edit.GetHotSpot(def);
    m_modified = true;
    return true;
}

void CDlgHotSpots::AddDefinition()
{
    CHotSpotDef def;
    if (!RunEditor(def, CDlgEditHotSpot::kNew))
        return;
    m_work.push_back(def);
    FillRows();
    ApplyEnabling();
}

void CDlgHotSpots::EditDefinition()
{
    const QTreeWidgetItem* row = m_list->currentItem();
    if (!row)
        return;
    const int index = row->data(0, Qt::UserRole).toInt();
    if (index < 0 || std::size_t(index) >= m_work.size())
        return;
    // Tells the duplicate check in RunEditor which definition is being edited; it is -1 at other
    // times, as when adding.
    m_editing = index;
    CHotSpotDef def = m_work[std::size_t(index)];
    if (RunEditor(def, CDlgEditHotSpot::kExisting)) {
        m_work[std::size_t(index)] = def;
        FillRows();
        // Refilling the list lost the current row; row numbers equal indexes into m_work, so index
        // finds it again.
        m_list->setCurrentItem(m_list->topLevelItem(index));
    }
    m_editing = -1;
}

void CDlgHotSpots::DeleteDefinition()
{
    const QTreeWidgetItem* row = m_list->currentItem();
    // A current row need not be selected, so deleting asks for both.
    if (!row || !row->isSelected())
        return;
    const int index = row->data(0, Qt::UserRole).toInt();
    if (index < 0 || std::size_t(index) >= m_work.size())
        return;
    m_work.erase(m_work.begin() + index);
    FillRows();
    m_modified = true;
    ApplyEnabling();
}

// Returning early keeps the dialog open, with no setting stored yet. With hot spots off, the
// running definitions are emptied, unsaved edits are dropped without a question and the set name
// in Wnd stays as it was.
void CDlgHotSpots::accept()
{
    bool changed = false;
    if (!m_use) {
        HotSpots().defs.clear();
        HotSpots().ClearHits();
    } else {
        if (m_name.empty()) {
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_NO_SET_NAME);
            if (!SaveSetAs({}))
                return;
        }
        if (m_modified && !SaveBeforeLeaving())
            return;
        // Read from the file rather than taken from m_work: after the answer No the edits must not
        // come into use.
        if (std::optional<std::vector<CHotSpotDef>> set = ReadSet(m_name)) {
            ReplaceRunningSet(m_name, *set);
            if (m_name != Wnd.strHotSpotScheme) {
                Wnd.strHotSpotScheme = m_name;
                changed = true;
            }
        } else {
            // The dialog still closes and the settings below are stored; the set name in Wnd keeps
            // its old value.
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_LOAD_FAILED);
        }
    }
    // Compares as true or false, so a field holding 2 stays 2 when the value is true and does not
    // count as a change.
    const auto store = [&changed](std::int32_t& field, bool value) {
        if ((field != 0) != value) {
            field = value;
            changed = true;
        }
    };
    store(Wnd.bUseHotSpots, m_use);
    store(Wnd.bHotSpotBlackText, m_blackText->isChecked());
    // Stored the other way round from the button: standard colours chosen gives 0, as Initialise
    // reads it.
    store(Wnd.bHotSpotOwnColors, !m_standardColors->isChecked());
    if (changed) {
        Wnd.bModified = 1;
        UpdateWindowTitle();
        // Comes after the store calls because it takes the new colour fields.
        ComputeButtonShades(Wnd.ColorScheme, Wnd.bHotSpotOwnColors, Wnd.bHotSpotBlackText);
    }
    QDialog::accept();
}

// Closes open inner dialogs first, so that their exec calls return; the methods waiting on them
// then find this dialog hidden and stop without saving or changing the list.
void CDlgHotSpots::reject()
{
    for (QDialog* inner : findChildren<QDialog*>())
        if (inner->isVisible())
            inner->reject();
    QDialog::reject();
}

bool RunHotSpotsDialog(QWidget* parent)
{
    CDlgHotSpots dialog(parent);
    // Can already show messages and save the default set, before the dialog itself appears.
    dialog.Initialise();
    return RunSettingsDialog(dialog) == QDialog::Accepted;
}
