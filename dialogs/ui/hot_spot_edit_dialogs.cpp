/*
 * Edits one hot spot: its trigger text, one action of three kinds, its matching options and the
 * screen positions it is limited to. The caller loads a definition with SetHotSpot, runs the
 * dialog and fetches the result with GetHotSpot. Helper dialogs for macros, programs and positions
 * run nested inside it and hand back a value when accepted. Because a close from outside can end
 * the whole stack, reject ends the inner dialogs first and each caller checks that it is still
 * visible before using a result. A separate dialog asks for the name of a hot-spot set.
 */
#include "dialogs/ui/hot_spot_edit_dialogs.h"

#include "automation/macro_file.h"
#include "core/message_box.h"
#include "core/ui/session_file_dialogs.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "terminal/menu_resource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

constexpr unsigned IDS_INCOMPLETE = 61249, IDS_EXACT_DUPLICATE = 61250, IDS_OTHER_CASE = 61251,
                   IDS_NO_MNEMONIC = 61252, IDS_NO_MACROS = 61239, IDS_BAD_SET_NAME = 61240,
                   IDS_REPLACE_SET = 61241, IDS_NEW_CAPTION = 61320, IDS_EDIT_CAPTION = 61321,
                   IDS_BROWSE_TITLE = 61358;
constexpr unsigned kKeyMenu = 150;
constexpr int kMaxColumn = 1974, kMaxRow = 1999;

// Text crosses between std::string and Qt as Latin-1: a byte maps to one character, but characters
// typed beyond that set do not survive the way back.
QString Latin1(const std::string& s) { return QString::fromLatin1(s.c_str()); }
std::string Latin1(const QString& s) { return s.toLatin1().toStdString(); }

// The first popup of a menu of the resource file, built into `menu`.
void BuildResourceMenu(QMenu& menu, unsigned id)
{
    const auto nodes = ParseMenuResource(ResourceFileText(QStringLiteral(":/OrvaneRes/menus/%1.menu").arg(id)));
    // If the resource cannot be parsed, the menu stays empty and nothing can be chosen from it.
    if (!nodes || nodes->empty())
        return;
    // Direct children of the first popup are taken; a nested popup is neither a separator nor an
    // item and is skipped. The command travels in the action's data for ShowKeyMenu.
    for (const MenuNode& n : nodes->front().children) {
        if (n.kind == MenuNode::Kind::Separator)
            menu.addSeparator();
        else if (n.kind == MenuNode::Kind::Item)
            menu.addAction(ResText(n.text))->setData(n.command);
    }
}

} // namespace

CDlgEditHotSpot::CDlgEditHotSpot(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg137"));
    Build();
    InstallDialogHelp(this);
}

void CDlgEditHotSpot::Build()
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Hot-spot &text:"), this), 0, 0);
    m_trigger = Control(new QLineEdit(this), 5017);
    grid->addWidget(m_trigger, 0, 1, 1, 3);

    auto* action = new QGroupBox(QStringLiteral("Action"), this);
    auto* actions = new QGridLayout(action);
    auto* kinds = new QButtonGroup(this);
    const char* labels[] = {"&Keys:", "&Macro:", "&Program:"};
    // The index serves as button id, as the action kind and as offset of the control id, giving
    // 5018 for keys, 5019 for macro and 5020 for program. The kind constants must keep matching
    // this order.
    for (int k = 0; k < 3; ++k) {
        m_kinds[k] = Control(new QRadioButton(QString::fromLatin1(labels[k]), action), 5018 + unsigned(k));
        kinds->addButton(m_kinds[k], k);
        actions->addWidget(m_kinds[k], k, 0);
    }
    m_keys = Control(new QLineEdit(action), 5021);
    m_macro = Control(new QLineEdit(action), 5022);
    m_program = Control(new QLineEdit(action), 5025);
    m_keyMenu = Control(new QPushButton(action), 5058);
    m_keyMenu->setFixedSize(18, 24);
    m_keyMenu->setIcon(QIcon(QStringLiteral(":/OrvaneRes/icons/151.png")));
    m_keyMenu->setIconSize(QSize(10, 10));
    m_chooseMacro = Control(new QPushButton(QStringLiteral("C&hoose..."), action), 5026);
    m_browse = Control(new QPushButton(QStringLiteral("&Browse..."), action), 5024);
    actions->addWidget(m_keys, 0, 1);
    actions->addWidget(m_keyMenu, 0, 2);
    actions->addWidget(m_macro, 1, 1);
    actions->addWidget(m_chooseMacro, 1, 2);
    actions->addWidget(m_program, 2, 1);
    actions->addWidget(m_browse, 2, 2);
    grid->addWidget(action, 1, 0, 1, 4);

    m_matchCase = Control(new QCheckBox(QStringLiteral("Match &case"), this), 5027);
    m_before = Control(new QCheckBox(QStringLiteral("Blank &before"), this), 5028);
    m_after = Control(new QCheckBox(QStringLiteral("Blank &after"), this), 5029);
    m_listed = Control(new QCheckBox(QStringLiteral("Only at &listed positions"), this), 5036);
    m_positionsButton = Control(new QPushButton(QStringLiteral("P&ositions..."), this), 5037);
    grid->addWidget(m_matchCase, 2, 0);
    grid->addWidget(m_before, 2, 1);
    grid->addWidget(m_after, 2, 2);
    grid->addWidget(m_listed, 3, 0, 1, 2);
    grid->addWidget(m_positionsButton, 3, 2);
    grid->addWidget(OkCancelButtons(this), 4, 0, 1, 4);

    // Reports clicks by the user, not setChecked, so code that selects a kind must call EnableKind
    // itself.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int kind) { EnableKind(kind); });
    // toggled also fires for changes made by code, which is why EditPositions need not enable the
    // button.
    connect(m_listed, &QCheckBox::toggled, m_positionsButton, &QWidget::setEnabled);
    connect(m_chooseMacro, &QPushButton::clicked, this, [this] { ChooseMacro(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { BrowseProgram(); });
    connect(m_positionsButton, &QPushButton::clicked, this, [this] { EditPositions(); });
    connect(m_keyMenu, &QPushButton::clicked, this, [this] { ShowKeyMenu(); });
    // The filter watches these two edits for focus, see eventFilter.
    m_keys->installEventFilter(this);
    m_macro->installEventFilter(this);
}

void CDlgEditHotSpot::SetHotSpot(const CHotSpotDef& def, int mode)
{
    m_mode = mode;
    setWindowTitle(ResText(mode == kNew ? IDS_NEW_CAPTION : IDS_EDIT_CAPTION));
    m_trigger->setText(Latin1(def.strText));
    // A kind outside the known range is shown as keys, and its action text then appears in the
    // keys edit.
    const int kind = def.nKind >= kHotSpotKeys && def.nKind <= kHotSpotOpen ? def.nKind : kHotSpotKeys;
    // The edits of the other kinds are emptied, so nothing from an earlier definition remains in
    // them.
    for (int k = 0; k < 3; ++k)
        ActionEdit(k)->setText(k == kind ? Latin1(def.strAction) : QString());
    m_kinds[kind]->setChecked(true);
    m_matchCase->setChecked(def.bMatchCase);
    m_before->setChecked(def.bBlankBefore);
    m_after->setChecked(def.bBlankAfter);
    m_listed->setChecked(def.bListedOnly);
    // Set directly, because toggled stays silent when the box already had this state.
    m_positionsButton->setEnabled(def.bListedOnly);
    // The positions have no control in this dialog; this copy carries them until GetHotSpot.
    m_positions = def.positions;
    EnableKind(kind);
    m_trigger->setFocus();
    m_trigger->selectAll();
}

void CDlgEditHotSpot::GetHotSpot(CHotSpotDef& def) const
{
    // Starting from a fresh definition gives default values to whatever the controls do not cover.
    def = CHotSpotDef();
    def.strText = Latin1(m_trigger->text());
    def.nKind = Kind();
    // Text left in the edits of the other two kinds is dropped.
    def.strAction = Latin1(ActionEdit(def.nKind)->text());
    def.bMatchCase = m_matchCase->isChecked();
    def.bBlankBefore = m_before->isChecked();
    def.bBlankAfter = m_after->isChecked();
    def.bListedOnly = m_listed->isChecked();
    // Returned even while the box is off, so the list is not lost when the restriction is switched
    // off.
    def.positions = m_positions;
}

int CDlgEditHotSpot::Kind() const
{
    for (int k = 0; k < 3; ++k)
        if (m_kinds[k]->isChecked())
            return k;
    return kHotSpotKeys;
}

QLineEdit* CDlgEditHotSpot::ActionEdit(int kind) const
{
    // Anything but macro and program yields the keys edit, so the result can be used without a
    // null test.
    return kind == kHotSpotMacro ? m_macro : kind == kHotSpotOpen ? m_program : m_keys;
}

void CDlgEditHotSpot::EnableKind(int kind)
{
    // The key menu button is left out on purpose of this switching: it works for any kind, as
    // InsertMnemonic selects the keys kind itself.
    m_keys->setEnabled(kind == kHotSpotKeys);
    m_macro->setEnabled(kind == kHotSpotMacro);
    m_chooseMacro->setEnabled(kind == kHotSpotMacro);
    m_program->setEnabled(kind == kHotSpotOpen);
    m_browse->setEnabled(kind == kHotSpotOpen);
}

void CDlgEditHotSpot::SelectKind(int kind)
{
    m_kinds[kind]->setChecked(true);
    EnableKind(kind);
}

bool CDlgEditHotSpot::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && watched == m_keys) {
        SelectKind(kHotSpotKeys);
    } else if (e->type() == QEvent::FocusIn && watched == m_macro) {
        // The focus moves on to the choose button, so a macro is picked from the list rather than
        // typed.
        m_chooseMacro->setFocus();
    }
    // The event is passed on, so the edits still handle their focus as usual.
    return QDialog::eventFilter(watched, e);
}

void CDlgEditHotSpot::ChooseMacro()
{
    CDlgSelectMacro choose(this);
    // The nested dialog may have ended because this one was rejected; then it is hidden and its
    // controls are left as they are.
    if (!choose.Run() || !isVisible())
        return;
    m_macro->setText(Latin1(choose.GetMacroName()));
    SelectKind(kHotSpotMacro);
}

void CDlgEditHotSpot::BrowseProgram()
{
    const QString current = m_program->text();
    FileDialogRequest request;
    request.title = ResText(IDS_BROWSE_TITLE).toStdString();
    request.filters = ProgramFileFilter;
    // Browsing starts beside the current program: for C:/tools/edit.exe that is C:/tools. With an
    // empty edit it starts in the user's folder.
    request.folder = current.isEmpty() ? Wnd.strUserDir : QFileInfo(current).absolutePath().toStdString();
    request.mustExist = true;
    SessionFileDialog browse(this, request);
    if (browse.exec() != QDialog::Accepted || !isVisible())
        return;
    m_program->setText(QFileInfo(browse.ChosenPath()).absoluteFilePath());
    SelectKind(kHotSpotOpen);
}

void CDlgEditHotSpot::EditPositions()
{
    CDlgHotSpotPositions positions(this);
    // The nested dialog works on its own copy, so Cancel leaves m_positions as it was.
    positions.SetPositions(m_positions);
    if (positions.exec() != QDialog::Accepted || !isVisible())
        return;
    m_positions = positions.GetPositions();
    // Confirming a list of positions implies that it should apply. The positions dialog does not
    // accept an empty list, so at least one position is held here.
    m_listed->setChecked(true);
}

void CDlgEditHotSpot::ShowKeyMenu()
{
    QMenu menu(this);
    BuildResourceMenu(menu, kKeyMenu);
    // The menu opens at the button's right edge; exec gives null when it is dismissed without a
    // choice.
    if (QAction* chosen = menu.exec(m_keyMenu->mapToGlobal(QPoint(m_keyMenu->width(), 0))))
        InsertMnemonic(chosen->data().toUInt());
}

void CDlgEditHotSpot::InsertMnemonic(unsigned command)
{
    const std::optional<std::string> mnemonic = KeyMenuMnemonic(command);
    // A command without a mnemonic is reported and changes neither the kind nor the text.
    if (!mnemonic) {
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_NO_MNEMONIC);
        return;
    }
    SelectKind(kHotSpotKeys); // the keys edit takes the mnemonic, whatever kind was chosen
    // Goes in at the cursor and replaces any selected text.
    m_keys->insert(Latin1(*mnemonic));
    // Works because the edit was enabled above; a disabled one could not take the focus.
    m_keys->setFocus();
}

// Checks completeness first, then duplicates. Each refusal shows a message, puts the focus where
// the correction is needed and leaves the dialog open.
void CDlgEditHotSpot::accept()
{
    CHotSpotDef def;
    GetHotSpot(def);
    if (!IsCompleteHotSpot(def)) {
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_INCOMPLETE);
        (def.strText.empty() ? m_trigger : ActionEdit(def.nKind))->setFocus();
        return;
    }
    // The duplicate check is a callable set by the owner; without one, no text counts as a
    // duplicate.
    const HotSpotDuplicate duplicate = m_duplicate ? m_duplicate(def.strText) : HotSpotDuplicate::None;
    // Both results refuse the text and differ just in the message: an exact match, or one that
    // differs in upper and lower case.
    if (duplicate != HotSpotDuplicate::None) {
        if (duplicate == HotSpotDuplicate::Exact)
            MsgBoxFormat(MB_OK | MB_ICONINFORMATION, IDS_EXACT_DUPLICATE, def.strText);
        else
            MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_OTHER_CASE, def.strText);
        m_trigger->setFocus();
        m_trigger->selectAll();
        return;
    }
    // Set before the base call, whose signals may already lead to code that looks at it.
    m_accepted = true;
    QDialog::accept();
}

void CDlgEditHotSpot::reject()
{
    // Nested dialogs are ended first, so their exec loops return. By the time ChooseMacro,
    // BrowseProgram or EditPositions continues, this dialog is hidden and the result is ignored.
    for (QDialog* inner : findChildren<QDialog*>())
        if (inner->isVisible())
            inner->reject();
    m_accepted = false;
    QDialog::reject();
}

// Edits a list of row and column pairs. The table is read-only: a click copies a row into the two
// edits, and the buttons write the edits back. The table cells themselves are the data; no second
// list is kept.
CDlgHotSpotPositions::CDlgHotSpotPositions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg138"));
    setWindowTitle(QStringLiteral("Hot-Spot Positions"));
    Build();
    InstallDialogHelp(this);
}

void CDlgHotSpotPositions::Build()
{
    auto* grid = new QGridLayout(this);
    m_list = Control(new QTableWidget(0, 2, this), 5038);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Row"), QStringLiteral("Column")});
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->addWidget(m_list, 0, 0, 4, 1);
    m_column = Control(new QLineEdit(this), 5039);
    // The limits are inclusive. The validator belongs to its edit and is what hasAcceptableInput
    // asks in Edited.
    m_column->setValidator(new QIntValidator(0, kMaxColumn, m_column));
    m_row = Control(new QLineEdit(this), 5040);
    m_row->setValidator(new QIntValidator(0, kMaxRow, m_row));
    auto* edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("&Column:"), this), 0, 0);
    edits->addWidget(m_column, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("&Row:"), this), 1, 0);
    edits->addWidget(m_row, 1, 1);
    grid->addLayout(edits, 0, 1);
    m_add = Control(new QPushButton(QStringLiteral("&Add"), this), 5042);
    m_replace = Control(new QPushButton(QStringLiteral("R&eplace"), this), 5041);
    m_delete = Control(new QPushButton(QStringLiteral("&Delete"), this), 5069);
    grid->addWidget(m_add, 1, 1);
    grid->addWidget(m_replace, 2, 1);
    grid->addWidget(m_delete, 3, 1);
    grid->addWidget(OkCancelButtons(this), 4, 0, 1, 2);
    for (QPushButton* b : {m_add, m_replace, m_delete})
        b->setEnabled(false);

    connect(m_column, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(m_row, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(m_list, &QTableWidget::itemClicked, this, [this] { RowClicked(); });
    // The first click of the pair has already loaded the row into the edits, so what remains is to
    // move the focus there.
    connect(m_list, &QTableWidget::itemDoubleClicked, this, [this] {
        m_row->setFocus();
        m_row->selectAll();
    });
    connect(m_add, &QPushButton::clicked, this, [this] { Add(); });
    connect(m_replace, &QPushButton::clicked, this, [this] { Replace(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Delete(); });
}

void CDlgHotSpotPositions::SetPositions(const std::vector<HotSpotPosition>& positions)
{
    // Emptied first, so a second call replaces the list instead of extending it.
    m_list->setRowCount(0);
    for (const HotSpotPosition& p : positions)
        AppendRow(p);
}

std::vector<HotSpotPosition> CDlgHotSpotPositions::GetPositions() const
{
    std::vector<HotSpotPosition> positions;
    for (int i = 0; i < m_list->rowCount(); ++i)
        positions.push_back(PositionOfRow(i));
    return positions;
}

HotSpotPosition CDlgHotSpotPositions::PositionOfRow(int row) const
{
    // The table shows the row first, but the position holds the column first: cells 5 and 12 give
    // {12, 5}. Both cells must exist, which WriteRow sees to.
    return {m_list->item(row, 1)->text().toInt(), m_list->item(row, 0)->text().toInt()};
}

void CDlgHotSpotPositions::AppendRow(const HotSpotPosition& p)
{
    m_list->insertRow(m_list->rowCount());
    WriteRow(m_list->rowCount() - 1, p);
}

void CDlgHotSpotPositions::WriteRow(int row, const HotSpotPosition& p)
{
    // The table owns its items and deletes the one being replaced.
    m_list->setItem(row, 0, new QTableWidgetItem(QString::number(p.row)));
    m_list->setItem(row, 1, new QTableWidgetItem(QString::number(p.column)));
}

int CDlgHotSpotPositions::SelectedRow() const
{
    const QList<QTableWidgetItem*> selected = m_list->selectedItems();
    // Selection is by whole single rows, so any selected item tells the row; -1 means none.
    return selected.isEmpty() ? -1 : selected.front()->row();
}

std::optional<HotSpotPosition> CDlgHotSpotPositions::Edited() const
{
    // Empty or out-of-range input gives no position: a column of 1974 is accepted, 1975 is not.
    if (!m_column->hasAcceptableInput() || !m_row->hasAcceptableInput())
        return std::nullopt;
    return HotSpotPosition{m_column->text().toInt(), m_row->text().toInt()};
}

void CDlgHotSpotPositions::UpdateButtons()
{
    const std::optional<HotSpotPosition> edited = Edited();
    const int selected = SelectedRow();
    m_add->setEnabled(edited.has_value());
    // Replacing a row by the same values would do nothing, so the button waits for a difference.
    // Delete is not handled here, since it depends on the selection and not on the edits.
    m_replace->setEnabled(selected >= 0 && edited && PositionOfRow(selected) != *edited);
}

void CDlgHotSpotPositions::RowClicked()
{
    const int selected = SelectedRow();
    if (selected < 0)
        return;
    const HotSpotPosition p = PositionOfRow(selected);
    // Filling the edits would run UpdateButtons after the first one, with a mix of old and new
    // values. The signals are therefore held back and the button states set by hand below.
    for (QLineEdit* e : {m_row, m_column})
        e->blockSignals(true);
    m_row->setText(QString::number(p.row));
    m_column->setText(QString::number(p.column));
    for (QLineEdit* e : {m_row, m_column})
        e->blockSignals(false);
    m_delete->setEnabled(true);
    // The edits now equal the clicked row. Clicking 5/12 and then typing 13 as the column runs
    // UpdateButtons, which enables both Add and Replace.
    m_add->setEnabled(false);
    m_replace->setEnabled(false);
}

// Brings the dialog back to its starting state after a change: empty edits, no selection, all
// three buttons off, and the focus in the row edit for the next entry.
void CDlgHotSpotPositions::AfterChange()
{
    for (QLineEdit* e : {m_row, m_column})
        e->blockSignals(true);
    m_column->clear();
    m_row->clear();
    for (QLineEdit* e : {m_row, m_column})
        e->blockSignals(false);
    m_row->setFocus();
    // Without this, a later Replace or Delete could act on a row the user did not choose again.
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    for (QPushButton* b : {m_add, m_replace, m_delete})
        b->setEnabled(false);
}

void CDlgHotSpotPositions::Add()
{
    if (const std::optional<HotSpotPosition> p = Edited())
        AppendRow(*p);
    AfterChange();
}

void CDlgHotSpotPositions::Replace()
{
    // Checks input and selection again instead of relying on the button state.
    if (const std::optional<HotSpotPosition> p = Edited(); p && SelectedRow() >= 0)
        WriteRow(SelectedRow(), *p);
    AfterChange();
}

void CDlgHotSpotPositions::Delete()
{
    if (SelectedRow() >= 0)
        m_list->removeRow(SelectedRow());
    AfterChange();
}

void CDlgHotSpotPositions::accept()
{
    // OK on an empty list counts as Cancel, so the caller keeps the positions it had.
    if (m_list->rowCount() == 0)
        return QDialog::reject();
    QDialog::accept();
}

CDlgSelectMacro::CDlgSelectMacro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg142"));
    setWindowTitle(QStringLiteral("Select Macro"));
    auto* grid = new QGridLayout(this);
    m_names = Control(new QComboBox(this), 5056);
    m_description = Control(new QLabel(this), 5057);
    m_description->setWordWrap(true);
    grid->addWidget(m_names, 0, 0);
    grid->addWidget(m_description, 1, 0);
    grid->addWidget(OkCancelButtons(this), 2, 0);
    connect(m_names, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index in the box is used as index into MacroList, so Run has to add the names in
        // list order without leaving one out. It is -1 while nothing is selected.
        m_description->setText(i >= 0 && std::size_t(i) < MacroList.size()
                                   ? Latin1(MacroList[std::size_t(i)].description)
                                   : QString());
    });
    InstallDialogHelp(this, false);
}

bool CDlgSelectMacro::Run()
{
    // Loaded before the box is filled, because adding the first name already selects it and looks
    // up its description.
    LoadMacroList();
    // Without macros the dialog is not shown, and the result is the same as after Cancel.
    if (MacroList.empty()) {
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_NO_MACROS);
        return false;
    }
    for (const MacroListEntry& m : MacroList)
        m_names->addItem(Latin1(MacroNameOf(m)));
    m_names->setCurrentIndex(0);
    return exec() == QDialog::Accepted;
}

std::string CDlgSelectMacro::GetMacroName() const { return Latin1(m_names->currentText()); }

CDlgHotSpotSetName::CDlgHotSpotSetName(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg143"));
    setWindowTitle(QStringLiteral("Hot-Spot Set Name"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("&Set name:"), this), 0, 0);
    m_names = Control(new QComboBox(this), 5048);
    m_names->setEditable(true);
    m_names->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(m_names, 0, 1);
    auto* buttons = OkCancelButtons(this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    grid->addWidget(buttons, 1, 0, 1, 2);
    // Enables OK while the text could be a name at all; the full check against the existing sets
    // waits for accept.
    connect(m_names, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_ok->setEnabled(IsOfferableSetName(Latin1(text))); });
}

void CDlgHotSpotSetName::SetNames(const std::vector<std::string>& existing, const std::string& current)
{
    m_existing = existing;
    m_current = current;
    m_names->clear();
    for (const std::string& n : existing)
        m_names->addItem(Latin1(n));
    // Upper and lower case must match: a current name of Main does not find main. The index is
    // then -1 and the edit starts empty.
    m_names->setCurrentIndex(m_names->findText(Latin1(current), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_names->setEditText(m_names->currentIndex() < 0 ? QString() : Latin1(current));
    m_names->lineEdit()->selectAll();
    // Set by hand, because no signal comes when the text was empty and stays empty.
    m_ok->setEnabled(IsOfferableSetName(Name()));
}

std::string CDlgHotSpotSetName::Name() const { return Latin1(m_names->currentText()); }

void CDlgHotSpotSetName::accept()
{
    const std::string name = Name();
    // Both the existing names and the current one take part in the check, so SetNames has to run
    // before the dialog is shown.
    switch (CheckHotSpotSetName(name, m_existing, m_current)) {
    case SetNameCheck::Invalid:
        MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_BAD_SET_NAME);
        break;
    // Yes accepts the name although it exists, No returns to the edit for another one, and Cancel
    // or closing the box ends the whole dialog.
    case SetNameCheck::Replace:
        switch (MsgBoxFormat(MB_YESNOCANCEL | MB_ICONQUESTION, IDS_REPLACE_SET, name)) {
        case IDYES:
            return QDialog::accept();
        case IDNO:
            break;
        default:
            return QDialog::reject();
        }
        break;
    case SetNameCheck::Accept:
        return QDialog::accept();
    }
    // Reached after an invalid name or a No: the text is selected so that the next try replaces
    // it.
    m_names->setFocus();
    m_names->lineEdit()->selectAll();
}
