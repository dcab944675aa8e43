/*
 * Drives the hot spot dialogs as a user would and checks three places they affect: HotSpots.hot in
 * a temporary folder, the loaded list HotSpots() and the options in Wnd. A call that opens a modal
 * dialog or box blocks, so its handler has to be registered first, and handlers for nested dialogs
 * are registered inside the outer one. What a handler sees is often copied to locals and compared
 * once the dialog has closed. Expected messages are looked up by string id, with arguments filled
 * in where needed.
 */
#include "dialogs/ui/hot_spots_dialog.h"

#include "../macros/macro_fixture.h"
#include "../support/help_popup.h"
#include "../support/on_modal_open.h"
#include "../support/resource_file.h"
#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"
#include "core/file_filters.h"
#include "core/format_text.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/qt_ui_sink.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "dialogs/ui/hot_spot_edit_dialogs.h"
#include "terminal/color_scheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWhatsThis>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Answers the message box that `open` brings up with `button`; its text.
QString AnswerBox(QMessageBox::StandardButton button, const std::function<void()>& open)
{
    // Filled by the handler while open() is still blocked in the box; the captured reference is
    // good because this function returns after open() does.
    QString text;
    OnOpen<QMessageBox>([&text, button](QMessageBox& box) {
        text = box.text();
        box.button(button)->click();
    });
    open();
    return text;
}

// Answers every message box with OK while `owner` lives; their texts in order.
void AnswerBoxesWhile(QObject& owner, std::vector<std::string>& texts)
{
    // As a child of owner the timer dies with it. texts is held by reference, so it has to exist
    // whenever events are processed during owner's life.
    auto* timer = new QTimer(&owner);
    QObject::connect(timer, &QTimer::timeout, [&texts] {
        // Polling copes with several boxes in a row: ticks that find no modal widget, or a dialog
        // that is not a message box, do nothing. A box runs its own event loop, so ticks keep
        // coming while it is open.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(box->text().toStdString());
            // The box must have an OK button, since button() returns null for one that is absent.
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer->start(10);
}

std::string Formatted(unsigned id, const std::string& arg)
{
    return FormatText(ResText(id).toStdString(), {FormatArg(arg)});
}

// Fills the edit dialog and presses OK.
struct NewHotSpot {
    const char* text;
    const char* keys;
    // Go to the check boxes 5027, 5028 and 5029 in this order.
    bool matchCase, before, after;
};
void FillAndOk(CDlgEditHotSpot& edit, const NewHotSpot& h)
{
    Ctl<QLineEdit>(edit, 5017).setText(h.text);
    // Selects the kind whose action is typed into 5021; with another kind that field is disabled.
    Ctl<QRadioButton>(edit, 5018).click();
    Ctl<QLineEdit>(edit, 5021).setText(h.keys);
    Ctl<QCheckBox>(edit, 5027).setChecked(h.matchCase);
    Ctl<QCheckBox>(edit, 5028).setChecked(h.before);
    Ctl<QCheckBox>(edit, 5029).setChecked(h.after);
    // A refused entry opens a message box inside this click, so the caller needs an answer ready.
    // The edit dialog then stays open and can be filled again.
    Ctl<QPushButton>(edit, 1).click();
}

class HotSpotsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData{};
        Wnd.nSessionType = 2;
        // Sends HotSpots.hot and the Macros folder to the temporary directory, which starts
        // without either.
        Wnd.strUserDir = m_dir.path().string();
        // The list is global, so a set loaded by an earlier test would otherwise still be in use.
        HotSpots() = CHotSpotList{};
    }
    std::string File() const { return m_dir.Read("HotSpots.hot"); }
    // Puts the named set into use as if chosen earlier. The file is written before Load reads it,
    // and bModified stays 0, so a later 1 comes from the dialog.
    void UseSet(const std::string& name, const std::string& file)
    {
        m_dir.Write("HotSpots.hot", file);
        Wnd.bUseHotSpots = 1;
        Wnd.strHotSpotScheme = name;
        ASSERT_TRUE(HotSpots().Load(name));
    }

    CQtUiSink m_sink;
    TempDir m_dir;
};

TEST_F(HotSpotsDialogTest, OpeningWithoutSetsWritesTheBuiltInSetUnderTheDefaultName)
{
    Wnd.bUseHotSpots = 1;
    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) {
        auto& list = Ctl<QTreeWidget>(d, 5010);
        // Rows 0 to 92, the same numbers as the HotSpot0 to HotSpot92 entries checked in the file
        // below.
        ASSERT_EQ(list.topLevelItemCount(), 93);
        const struct {
            int row;
            const char* cells[7];
        } rows[] = {
            {0, {"PF01", "KEY", "<PF1>", "N", "N", "N", "N"}}, // longest triggers first
            {24, {"PA1", "KEY", "<PA1>", "N", "N", "N", "N"}},
            {68, {"18=", "KEY", "<PF18>", "N", "N", "N", "N"}},
            {92, {"9=", "KEY", "<PF9>", "N", "N", "N", "N"}},
        };
        for (const auto& r : rows)
            for (int c = 0; c < 7; ++c)
                EXPECT_EQ(list.topLevelItem(r.row)->text(c).toStdString(), r.cells[c]) << r.row << "," << c;
        EXPECT_EQ(list.headerItem()->text(0).toStdString(), ResText(61378).toStdString());
        auto& sets = Ctl<QComboBox>(d, 5032);
        ASSERT_EQ(sets.count(), 1);
        EXPECT_EQ(sets.currentText().toStdString(), ResText(61315).toStdString());
        EXPECT_TRUE(Ctl<QPushButton>(d, 5033).isEnabled());
        d.reject();
    });
    // The dialog is cancelled, yet the file checks below succeed: the built-in set is written on
    // opening, not at OK.
    EXPECT_FALSE(RunHotSpotsDialog(nullptr));
    const std::string file = File();
    // rfind with start position 0 can match at the very beginning or not at all, so this is a test
    // for a prefix.
    EXPECT_EQ(file.rfind("[Default]\r\nHotSpot0=PF01,<PF1>,0\r\n", 0), 0u) << file.substr(0, 80);
    EXPECT_NE(file.find("\r\nHotSpot92=9=,<PF9>,0\r\n"), std::string::npos);
    EXPECT_EQ(Wnd.strHotSpotScheme, ""); // Cancel stores no option
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(HotSpotsDialogTest, SaveWritesTheEscapedFormAndOkPutsTheSetIntoUse)
{
    // The two section names differ by case alone. The empty [Main] must not pick up the entry of
    // [MAIN], and saving one must leave the other as it is.
    UseSet("Main", "[Main]\r\n[MAIN]\r\nHotSpot0=keep,<Enter>,0\r\n");
    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) {
        EXPECT_EQ(Ctl<QTreeWidget>(d, 5010).topLevelItemCount(), 0);
        EXPECT_EQ(Ctl<QComboBox>(d, 5032).currentText(), "Main");
        // Registered before the click on 5045, which does not return until the edit dialog has
        // closed.
        OnOpen<CDlgEditHotSpot>([](CDlgEditHotSpot& edit) {
            EXPECT_EQ(edit.windowTitle().toStdString(), ResText(61320).toStdString());
            FillAndOk(edit, {"PF3 Exit", "<Pf3>", true, true, true});
        });
        Ctl<QPushButton>(d, 5045).click();
        ASSERT_EQ(Ctl<QTreeWidget>(d, 5010).topLevelItemCount(), 1);
        Ctl<QPushButton>(d, 5034).click();
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunHotSpotsDialog(nullptr));
    // The space is stored as a backslash and a space. 28672 is 4096 + 8192 + 16384, one bit for
    // each of the three ticked boxes.
    EXPECT_EQ(File(), "[Main]\r\nHotSpot0=PF3\\ Exit,<Pf3>,28672\r\n[MAIN]\r\nHotSpot0=keep,<Enter>,0\r\n");
    ASSERT_EQ(HotSpots().defs.size(), 1u);
    // The list in use holds the plain text, without the backslash of the file.
    EXPECT_EQ(HotSpots().defs[0].strText, "PF3 Exit");
    EXPECT_EQ(Wnd.bModified, 0); // neither the set name nor an option changed
}

TEST_F(HotSpotsDialogTest, DuplicateTriggersAreRefusedByCase)
{
    // PF1 is stored with 0 and ignores case; Exit is stored with 4096 and matches case. The two
    // give different refusals.
    UseSet("Main", "[Main]\r\nHotSpot0=PF1,<Pf1>,0\r\nHotSpot1=Exit,<Pf3>,4096\r\n");
    std::vector<std::string> shown;
    bool stayedOpen = true;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        OnOpen<CDlgEditHotSpot>([&](CDlgEditHotSpot& edit) {
            // "pf1" collides with PF1 because the stored entry ignores case, although the new one
            // asks for a match. "Exit" collides by having the same spelling.
            for (const char* text : {"pf1", "Exit"}) {
                shown.push_back(AnswerBox(QMessageBox::Ok, [&] {
                                    FillAndOk(edit, {text, "<Enter>", true, false, false});
                                }).toStdString());
                // Both tries use the same edit dialog, so a refusal must leave it open with its
                // fields usable.
                stayedOpen = stayedOpen && edit.isVisible();
            }
            FillAndOk(edit, {"EXIT", "<Enter>", true, false, false}); // the other spelling matches case
        });
        Ctl<QPushButton>(d, 5045).click();
        // The two loaded entries plus EXIT; the refused ones added no row.
        EXPECT_EQ(Ctl<QTreeWidget>(d, 5010).topLevelItemCount(), 3);
        d.reject();
    });
    RunHotSpotsDialog(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], Formatted(61251, "pf1"));
    EXPECT_EQ(shown[1], Formatted(61250, "Exit"));
    EXPECT_TRUE(stayedOpen);
}

TEST_F(HotSpotsDialogTest, DeletingTheOnlySetTurnsHotSpotsOff)
{
    UseSet("Main", "[Main]\r\nHotSpot0=a,b,0\r\n");
    QString asked;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        auto& list = Ctl<QTreeWidget>(d, 5010);
        // Qt keeps the selection and the current item apart, so both are cleared to leave the
        // delete button without a row.
        list.clearSelection();
        list.setCurrentItem(nullptr);
        Ctl<QPushButton>(d, 5043).click(); // nothing selected: nothing deleted
        EXPECT_EQ(list.topLevelItemCount(), 1);
        // Deleting a whole set asks first, naming the set, whereas the row deletions in these
        // tests bring up no question.
        asked = AnswerBox(QMessageBox::Yes, [&] { Ctl<QPushButton>(d, 5033).click(); });
        EXPECT_FALSE(Ctl<QCheckBox>(d, 5013).isChecked());
        EXPECT_FALSE(Ctl<QComboBox>(d, 5032).isEnabled());
        EXPECT_EQ(Ctl<QComboBox>(d, 5032).count(), 0);
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunHotSpotsDialog(nullptr));
    EXPECT_EQ(asked.toStdString(), Formatted(61231, "Main"));
    // The section header goes too, unlike when a set's last entry is deleted and saved, which
    // leaves an empty section.
    EXPECT_EQ(File(), "");
    EXPECT_EQ(Wnd.bUseHotSpots, 0);
    EXPECT_TRUE(HotSpots().defs.empty());
    EXPECT_EQ(Wnd.bModified, 1);
}

TEST_F(HotSpotsDialogTest, CancelWritesNothing)
{
    const std::string opening = "[Main]\r\nHotSpot0=a,b,0\r\n";
    UseSet("Main", opening);
    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) {
        auto& list = Ctl<QTreeWidget>(d, 5010);
        list.setCurrentItem(list.topLevelItem(0));
        // The three changes before the cancel touch the list, the on/off option and the colour
        // option, and each is checked below.
        Ctl<QPushButton>(d, 5043).click();
        EXPECT_EQ(list.topLevelItemCount(), 0);
        Ctl<QCheckBox>(d, 5013).click();
        Ctl<QRadioButton>(d, 5078).click();
        d.reject();
    });
    EXPECT_FALSE(RunHotSpotsDialog(nullptr));
    EXPECT_EQ(File(), opening);
    EXPECT_EQ(Wnd.bUseHotSpots, 1);
    EXPECT_EQ(Wnd.bHotSpotOwnColors, 0);
    // The row deleted in the dialog is still in the list in use, so the edit was not applied to
    // it.
    ASSERT_EQ(HotSpots().defs.size(), 1u);
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(HotSpotsDialogTest, SetNameRefusesBadNamesAndAsksBeforeReplacing)
{
    CDlgHotSpotSetName names(nullptr);
    names.SetNames({"Main", "Other"}, "Main");
    auto& combo = Ctl<QComboBox>(names, 5048);
    auto& ok = Ctl<QPushButton>(names, 1);
    EXPECT_EQ(combo.currentText(), "Main");
    combo.setEditText(" lead");
    // A leading space is refused while typing, by disabling OK. The bracket below is refused when
    // OK is pressed, with a message.
    EXPECT_FALSE(ok.isEnabled());
    std::vector<std::string> shown;
    OnOpen([&](QDialog&) {
        // In the file a set's name stands between brackets, as in [Main], so a closing bracket
        // cannot be part of it.
        combo.setEditText("a]b");
        shown.push_back(AnswerBox(QMessageBox::Ok, [&] { ok.click(); }).toStdString());
        combo.setEditText("Other");
        // "Other" is already a set, so OK asks before replacing it. No returns to the open name
        // dialog with the text kept; Yes accepts the name.
        shown.push_back(AnswerBox(QMessageBox::No, [&] { ok.click(); }).toStdString());
        EXPECT_TRUE(names.isVisible());
        shown.push_back(AnswerBox(QMessageBox::Yes, [&] { ok.click(); }).toStdString());
    });
    EXPECT_EQ(names.exec(), QDialog::Accepted);
    EXPECT_EQ(names.Name(), "Other");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], ResText(61240).toStdString());
    EXPECT_EQ(shown[1], Formatted(61241, "Other"));
}

TEST_F(HotSpotsDialogTest, PositionsDialogEditsPairsAndAnEmptyListCancels)
{
    CDlgHotSpotPositions positions(nullptr);
    // A pair holds the column first and the row second, while the table shows the row first: {10,
    // 24} appears as 24, 10.
    positions.SetPositions({{10, 24}});
    auto& list = Ctl<QTableWidget>(positions, 5038);
    EXPECT_TRUE(list.showGrid());
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    auto& column = Ctl<QLineEdit>(positions, 5039);
    auto& row = Ctl<QLineEdit>(positions, 5040);
    auto& add = Ctl<QPushButton>(positions, 5042);
    auto& replace = Ctl<QPushButton>(positions, 5041);
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), "Row");
    EXPECT_EQ(list.item(0, 0)->text(), "24");
    EXPECT_EQ(list.item(0, 1)->text(), "10");
    // Columns go from 0 to 1974 and rows from 0 to 1999. One step past either limit, or an empty
    // field, disables the add button.
    const struct {
        const char *column, *row;
        bool addable;
    } ranges[] = {{"1974", "1999", true}, {"1975", "1999", false}, {"1974", "2000", false}, {"0", "0", true},
                  {"3", "", false}};
    for (const auto& r : ranges) {
        column.setText(r.column);
        row.setText(r.row);
        EXPECT_EQ(add.isEnabled(), r.addable) << r.column << "," << r.row;
    }
    // The last case above left column 3 and an empty row, so this completes the pair {3, 5}.
    row.setText("5");
    ASSERT_TRUE(add.isEnabled());
    add.click();
    EXPECT_TRUE(column.text().isEmpty());
    list.selectRow(0);
    // selectRow does not emit itemClicked, so the test emits it to make the dialog copy the row
    // into the two fields.
    emit list.itemClicked(list.item(0, 0));
    EXPECT_EQ(column.text(), "10");
    // The fields still equal the selected row, so there is nothing to replace until the row
    // becomes 23.
    EXPECT_FALSE(replace.isEnabled());
    emit list.itemDoubleClicked(list.item(0, 0));
    // focusWidget() also answers for a dialog that has not been shown, as here.
    EXPECT_EQ(positions.focusWidget(), &row);
    EXPECT_EQ(row.selectedText(), "24");
    EXPECT_TRUE(Ctl<QPushButton>(positions, 5069).isEnabled());
    row.setText("23");
    ASSERT_TRUE(replace.isEnabled());
    replace.click();
    EXPECT_TRUE(list.selectedItems().isEmpty());
    // After the replacement no row is selected, so the buttons that act on a row are off again.
    EXPECT_FALSE(replace.isEnabled() || add.isEnabled() || Ctl<QPushButton>(positions, 5069).isEnabled());
    // The replaced pair keeps its place at the front, and the added one follows it.
    EXPECT_EQ(positions.GetPositions(), (std::vector<HotSpotPosition>{{10, 23}, {3, 5}}));

    CDlgHotSpotPositions empty(nullptr);
    OnOpen([](QDialog& d) { Ctl<QPushButton>(d, 1).click(); });
    // OK on an empty list ends like Cancel, so a caller cannot receive an empty set of positions
    // as accepted.
    EXPECT_EQ(empty.exec(), QDialog::Rejected);
}

// F1 on a focused control, and a right click on a control: whether each shows its help.
struct HelpShown {
    bool f1 = false, rightClick = false;
    // Lets EXPECT_EQ compare both results of a dialog at once.
    bool operator==(const HelpShown&) const = default;
};
HelpShown TryHelp(QDialog& d, unsigned focused, unsigned clicked)
{
    HelpShown shown;
    OnOpen([&](QDialog& open) {
        QWidget& focus = Ctl<QWidget>(open, focused);
        focus.setFocus();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // sendEvent delivers at once, so the popup can be checked on the next line without running
        // the event loop.
        QApplication::sendEvent(&focus, &f1);
        shown.f1 = HelpPopupShown();
        // The F1 popup has to go before the right click, or it could be counted as the result of
        // that click.
        QWhatsThis::hideText();
        QWidget& target = Ctl<QWidget>(open, clicked);
        const QPoint middle = target.rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, middle, target.mapToGlobal(middle));
        QApplication::sendEvent(&target, &menu);
        shown.rightClick = HelpPopupShown();
        QWhatsThis::hideText();
        open.reject();
    });
    // Calls exec directly, so the macro dialog opens even though there are no macros; its Run
    // would return false with a message.
    d.exec();
    return shown;
}

TEST_F(HotSpotsDialogTest, EachDialogOffersTheHelpItShould)
{
    CDlgHotSpots sets(nullptr);
    CDlgEditHotSpot edit(nullptr);
    CDlgHotSpotPositions positions(nullptr);
    CDlgSelectMacro macros(nullptr);
    CDlgHotSpotSetName name(nullptr);
    // The controls differ by dialog. For the edit dialog, F1 is tried on the trigger field 5017
    // and the right click on the check box 5027.
    const struct {
        QDialog* dialog;
        unsigned focused, clicked;
        HelpShown want;
    } cases[] = {
        {&sets, 5013, 5013, {true, true}},
        {&edit, 5017, 5027, {true, true}},
        {&positions, 5039, 5038, {true, true}},
        {&macros, 5056, 5057, {false, true}}, // right click only
        {&name, 5048, 1, {false, false}},      // neither
    };
    for (const auto& c : cases)
        EXPECT_EQ(TryHelp(*c.dialog, c.focused, c.clicked), c.want) << c.dialog->objectName().toStdString();
}

TEST_F(HotSpotsDialogTest, TheKeyMenuTypesIntoTheKeysWhateverKindWasChosen)
{
    ASSERT_TRUE(LoadResourceFile()); // menu 150
    CHotSpotDef def;
    def.strText = "Go";
    // Starting as a macro leaves the keys field disabled, while its menu button stays usable and
    // switches the kind back.
    def.nKind = kHotSpotMacro;
    def.strAction = "Logon";
    CDlgEditHotSpot edit(nullptr);
    edit.SetHotSpot(def, CDlgEditHotSpot::kExisting);
    std::vector<std::string> boxes;
    OnOpen([&](QDialog& d) {
        auto& keys = Ctl<QLineEdit>(d, 5021);
        auto& menuButton = Ctl<QPushButton>(d, 5058);
        EXPECT_FALSE(keys.isEnabled());
        EXPECT_TRUE(menuButton.isEnabled());
        // Registered before the click, because the menu blocks until an action is chosen. Command
        // 32795 inserts <Enter>.
        OnPopup([](QMenu& m) { return ActionOf(m, 32795); });
        menuButton.click();
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5018).isChecked());
        EXPECT_FALSE(Ctl<QLineEdit>(d, 5022).isEnabled());
        EXPECT_EQ(keys.text(), "<Enter>");

        keys.setText("AB<Tab>C");
        // Start 2 and length 5 cover exactly <Tab> in AB<Tab>C. The inserted <Pf1> is also five
        // characters long, so the cursor ends at 2 + 5 = 7, before the C.
        keys.setSelection(2, 5);
        OnPopup([](QMenu& m) { return ActionOf(m, 32811); });
        menuButton.click();
        EXPECT_EQ(keys.text(), "AB<Pf1>C"); // the selection replaced
        EXPECT_EQ(keys.cursorPosition(), 7);
        EXPECT_EQ(d.focusWidget(), &keys);

        AnswerBoxesWhile(d, boxes);
        // This command inserts nothing: it brings up message 61252, and the keys stay as they
        // were.
        OnPopup([](QMenu& m) { return ActionOf(m, 32784); });
        menuButton.click();
        EXPECT_EQ(keys.text(), "AB<Pf1>C");
        d.reject();
    });
    edit.exec();
    EXPECT_EQ(boxes, std::vector<std::string>{ResText(61252).toStdString()});
}

TEST_F(HotSpotsDialogTest, EmptyingThePositionsKeepsTheDefinitionsPositions)
{
    CHotSpotDef def;
    def.strText = "Go";
    def.strAction = "<Enter>";
    // The button that opens the positions dialog is enabled while the hot spot is limited to
    // listed positions.
    def.bListedOnly = true;
    def.positions = {{10, 24}};
    CDlgEditHotSpot edit(nullptr);
    edit.SetHotSpot(def, CDlgEditHotSpot::kExisting);
    OnOpen([](QDialog& d) {
        OnOpen<CDlgHotSpotPositions>([](CDlgHotSpotPositions& p) {
            auto& list = Ctl<QTableWidget>(p, 5038);
            list.selectRow(0);
            emit list.itemClicked(list.item(0, 0));
            Ctl<QPushButton>(p, 5069).click();
            EXPECT_EQ(list.rowCount(), 0);
            // With no rows left this OK counts as a cancel, so the edit dialog keeps {10, 24}.
            Ctl<QPushButton>(p, 1).click();
        });
        Ctl<QPushButton>(d, 5037).click();
        d.reject();
    });
    edit.exec();
    CHotSpotDef back;
    // Reads the fields back after the dialog has closed; comparing whole definitions also catches
    // a change to any other part.
    edit.GetHotSpot(back);
    EXPECT_EQ(back, def);
}

TEST_F(HotSpotsDialogTest, SaveAndUseThatFailsStillTriesTheFilesSet)
{
    UseSet("Main", "[Main]\r\nHotSpot0=a,b,0\r\n");
    std::vector<std::string> boxes;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        const std::filesystem::path file = HotSpotFilePath();
        std::filesystem::remove(file);
        // A directory at the file's path makes both opening for reading and opening for writing
        // fail, without depending on user rights.
        std::filesystem::create_directory(file); // neither readable nor writable as a file
        AnswerBoxesWhile(d, boxes);
        Ctl<QPushButton>(d, 5034).click();
        // The directory goes before the dialog is closed, so that closing does not meet it.
        std::filesystem::remove(file);
        d.reject();
    });
    RunHotSpotsDialog(nullptr);
    // The order shows the steps: the save fails with 61227, the set is then read from the file and
    // fails with 61281 and the path, and 61278 follows.
    EXPECT_EQ(boxes, (std::vector<std::string>{ResText(61227).toStdString(), Formatted(61281, HotSpotFilePath()),
                                               ResText(61278).toStdString()}));
}

TEST_F(HotSpotsDialogTest, OkWithoutASetAsksForItsName)
{
    UseSet("Main", "[Main]\r\nHotSpot0=a,b,0\r\n");
    // The file has no set of this name, so the box starts without a choice and the save button is
    // disabled.
    Wnd.strHotSpotScheme = "Gone";
    std::string warned;
    bool stayedOpen = false;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        EXPECT_EQ(Ctl<QComboBox>(d, 5032).currentIndex(), -1);
        EXPECT_FALSE(Ctl<QPushButton>(d, 5034).isEnabled());
        OnOpen<CDlgEditHotSpot>([](CDlgEditHotSpot& edit) { FillAndOk(edit, {"x", "<Enter>", false, false, false}); });
        Ctl<QPushButton>(d, 5045).click();
        // The name dialog comes up inside the OK click below. Rejecting it leads to the warning,
        // and the sets dialog stays open with the edit intact.
        OnOpen<CDlgHotSpotSetName>([](CDlgHotSpotSetName& name) { name.reject(); });
        warned = AnswerBox(QMessageBox::Ok, [&] { Ctl<QPushButton>(d, 1).click(); }).toStdString();
        stayedOpen = d.isVisible();
        OnOpen<CDlgHotSpotSetName>([](CDlgHotSpotSetName& name) {
            Ctl<QComboBox>(name, 5048).setEditText("Mine");
            Ctl<QPushButton>(name, 1).click();
        });
        AnswerBox(QMessageBox::Ok, [&] { Ctl<QPushButton>(d, 1).click(); });
    });
    EXPECT_TRUE(RunHotSpotsDialog(nullptr));
    EXPECT_EQ(warned, ResText(61276).toStdString());
    EXPECT_TRUE(stayedOpen);
    // The new set is appended with the entry added before the first OK, and [Main] is left as it
    // was.
    EXPECT_EQ(File(), "[Main]\r\nHotSpot0=a,b,0\r\n[Mine]\r\nHotSpot0=x,<Enter>,0\r\n");
    EXPECT_EQ(Wnd.strHotSpotScheme, "Mine");
    EXPECT_EQ(Wnd.bModified, 1);
}

TEST_F(HotSpotsDialogTest, ChoosingAnotherSetAsksAboutTheEdits)
{
    UseSet("Main", "[Main]\r\nHotSpot0=a,b,0\r\n[Other]\r\nHotSpot0=c,d,0\r\n");
    std::vector<std::string> asked;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        auto& list = Ctl<QTreeWidget>(d, 5010);
        auto& sets = Ctl<QComboBox>(d, 5032);
        list.setCurrentItem(list.topLevelItem(0));
        Ctl<QPushButton>(d, 5043).click();
        const auto choose = [&](QMessageBox::StandardButton answer) {
            asked.push_back(AnswerBox(answer, [&] {
                                // Setting the index in code does not emit activated, so the signal
                                // is sent by hand. The box already shows the second set when the
                                // question comes, and Cancel has to set it back.
                                sets.setCurrentIndex(1);
                                emit sets.activated(1);
                            }).toStdString());
        };
        // Cancel returns to Main with the deletion kept, so the next choice asks again. Yes saves
        // Main and then loads Other.
        choose(QMessageBox::Cancel);
        EXPECT_EQ(sets.currentText(), "Main");
        EXPECT_EQ(list.topLevelItemCount(), 0);
        choose(QMessageBox::Yes);
        EXPECT_EQ(sets.currentText(), "Other");
        EXPECT_EQ(Ctl<QGroupBox>(d, 5049).title().toStdString(), Formatted(61323, "Other"));
        EXPECT_EQ(list.topLevelItemCount(), 1);
        if (list.topLevelItemCount() == 1) {
            EXPECT_EQ(list.topLevelItem(0)->text(0), "c");
        }
        d.reject();
    });
    RunHotSpotsDialog(nullptr);
    EXPECT_EQ(asked, std::vector<std::string>(2, ResText(61279).toStdString()));
    // The saved Main has lost its entry but keeps its header, so it remains a set.
    EXPECT_EQ(File(), "[Main]\r\n[Other]\r\nHotSpot0=c,d,0\r\n");
}

TEST_F(HotSpotsDialogTest, SelectMacroListsTheMacrosWithTheirDescriptions)
{
    CDlgSelectMacro none(nullptr);
    std::vector<std::string> boxes;
    AnswerBoxesWhile(none, boxes);
    // There is no Macros folder yet: Run reports that and returns false instead of offering an
    // empty choice.
    EXPECT_FALSE(none.Run());
    EXPECT_EQ(boxes, std::vector<std::string>{ResText(61239).toStdString()});

    std::filesystem::create_directories(m_dir.path() / "Macros");
    m_dir.Write("Macros/Logon.mac", MacroHeader("Signs on"));
    m_dir.Write("Macros/Quit.mac", MacroHeader("Leaves"));
    CDlgSelectMacro macros(nullptr);
    std::string firstShown;
    OnOpen([&](QDialog& d) {
        auto& names = Ctl<QComboBox>(d, 5056);
        EXPECT_EQ(names.count(), 2);
        EXPECT_EQ(names.currentText(), "Logon");
        firstShown = Ctl<QLabel>(d, 5057).text().toStdString();
        // Changing the macro replaces the description shown below it, so the label is read before
        // and after.
        names.setCurrentIndex(1);
        EXPECT_EQ(Ctl<QLabel>(d, 5057).text(), "Leaves");
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(macros.Run());
    EXPECT_EQ(firstShown, "Signs on");
    // The name comes back without the folder and the .mac ending.
    EXPECT_EQ(macros.GetMacroName(), "Quit");
}

TEST_F(HotSpotsDialogTest, TheEditDialogsChoicesTakeTheirKind)
{
    BuildFileFilters();
    std::filesystem::create_directories(m_dir.path() / "Macros");
    m_dir.Write("Macros/Logon.mac", MacroHeader("Signs on"));
    m_dir.Write("Macros/Quit.mac", MacroHeader("Leaves"));
    const std::string program = m_dir.Write("run", "#!/bin/sh\n");
    // Adds the execute permission that a script needs to be run as a program.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    CDlgEditHotSpot edit(nullptr);
    edit.SetHotSpot(CHotSpotDef(), CDlgEditHotSpot::kNew);
    std::vector<std::string> boxes;
    std::string browseTitle, browseFolder;
    OnOpen([&](QDialog& d) {
        AnswerBoxesWhile(d, boxes);
        auto& ok = Ctl<QPushButton>(d, 1);
        EXPECT_FALSE(Ctl<QPushButton>(d, 5037).isEnabled());
        Ctl<QCheckBox>(d, 5036).click();
        EXPECT_TRUE(Ctl<QPushButton>(d, 5037).isEnabled());
        // Clears the box again, so the entry is not limited to positions in the steps that follow.
        Ctl<QCheckBox>(d, 5036).click();
        // Both OK clicks are refused with message 61249 and answered by the timer, which gives the
        // two equal texts checked below.
        ok.click(); // no trigger
        Ctl<QLineEdit>(d, 5017).setText("Go");
        ok.click(); // no keys
        EXPECT_TRUE(d.isVisible());

        OnOpen<CDlgSelectMacro>([](CDlgSelectMacro& m) {
            Ctl<QComboBox>(m, 5056).setCurrentIndex(1);
            Ctl<QPushButton>(m, 1).click();
        });
        Ctl<QRadioButton>(d, 5019).click();
        Ctl<QPushButton>(d, 5026).click();
        // The picked name is written into 5022 and the kind stays macro; the names are listed as
        // Logon, Quit, so index 1 is Quit.
        EXPECT_EQ(Ctl<QLineEdit>(d, 5022).text(), "Quit");
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5019).isChecked());
        QFocusEvent into(QEvent::FocusIn);
        QApplication::sendEvent(&Ctl<QLineEdit>(d, 5022), &into);
        EXPECT_EQ(d.focusWidget(), &Ctl<QPushButton>(d, 5026)); // the macro edit passes the focus on

        OnOpen<SessionFileDialog>([&](SessionFileDialog& files) {
            browseTitle = files.windowTitle().toStdString();
            browseFolder = files.directory().absolutePath().toStdString();
            files.selectFile(QString::fromStdString(program));
            files.accept();
        });
        Ctl<QRadioButton>(d, 5020).click();
        Ctl<QPushButton>(d, 5024).click();
        EXPECT_EQ(Ctl<QLineEdit>(d, 5025).text().toStdString(), program);
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5020).isChecked());
        // The keys were left empty, yet this OK succeeds: the action of the chosen kind is the one
        // that has to be filled in.
        ok.click();
    });
    edit.exec();
    EXPECT_EQ(boxes, std::vector<std::string>(2, ResText(61249).toStdString()));
    EXPECT_EQ(browseTitle, ResText(61358).toStdString());
    EXPECT_EQ(browseFolder, std::filesystem::path(m_dir.path()).string()); // the user folder: no program yet
    ASSERT_TRUE(edit.Accepted());
    CHotSpotDef def;
    edit.GetHotSpot(def);
    EXPECT_EQ(def.nKind, kHotSpotOpen);
    EXPECT_EQ(def.strAction, program);
}

TEST_F(HotSpotsDialogTest, ColourOptionsFollowTheRadiosAndAreStoredAtOk)
{
    Wnd.bHotSpotOwnColors = 1; // the colour scheme's colours
    // A marker that recomputing has to overwrite, so the check on this word shows that OK
    // refreshed the scheme.
    Wnd.ColorScheme.words[kButtonFace] = 0x123456;
    bool blackDisabled = false, blackEnabled = false;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5078).isChecked());
        // The black text box belongs to the choice 5079, so it is disabled while 5078 is checked.
        blackDisabled = !Ctl<QCheckBox>(d, 5076).isEnabled();
        Ctl<QRadioButton>(d, 5079).click();
        blackEnabled = Ctl<QCheckBox>(d, 5076).isEnabled();
        Ctl<QCheckBox>(d, 5076).click();
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunHotSpotsDialog(nullptr));
    EXPECT_TRUE(blackDisabled);
    EXPECT_TRUE(blackEnabled);
    EXPECT_EQ(Wnd.bHotSpotOwnColors, 0);
    EXPECT_EQ(Wnd.bHotSpotBlackText, 1);
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(Wnd.ColorScheme.words[kButtonFace], kSysButtonFace); // the shades recomputed
    EXPECT_EQ(Wnd.ColorScheme.words[kButtonText], 0u); // black

    // The second run opens with the stored options and presses OK without a change. It still
    // returns true, but the flag must stay 0.
    Wnd.bModified = 0;
    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) {
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5079).isChecked());
        EXPECT_TRUE(Ctl<QCheckBox>(d, 5076).isChecked());
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunHotSpotsDialog(nullptr));
    EXPECT_EQ(Wnd.bModified, 0); // nothing changed
}

TEST_F(HotSpotsDialogTest, RowsBehindADeletedOneKeepPointingAtTheirDefinitions)
{
    // Longest triggers come first, so rows 0, 1 and 2 show aaa, bb and c in the order of the file.
    UseSet("Main", "[Main]\r\nHotSpot0=aaa,1,0\r\nHotSpot1=bb,2,0\r\nHotSpot2=c,3,4096\r\n");
    std::string caption;
    std::vector<std::string> boxes;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        AnswerBoxesWhile(d, boxes);
        auto& list = Ctl<QTreeWidget>(d, 5010);
        list.setCurrentItem(list.topLevelItem(1));
        Ctl<QPushButton>(d, 5043).click();
        EXPECT_EQ(list.topLevelItemCount(), 2);
        // The number kept with a row is the index of its definition. Deleting bb moves c from 2 to
        // 1, and an old number would open the wrong entry or none.
        EXPECT_EQ(list.topLevelItem(1)->data(0, Qt::UserRole).toInt(), 1);
        OnOpen<CDlgEditHotSpot>([&](CDlgEditHotSpot& edit) {
            caption = edit.windowTitle().toStdString();
            EXPECT_EQ(Ctl<QLineEdit>(edit, 5017).text(), "c"); // the row's own definition
            Ctl<QLineEdit>(edit, 5021).setText("4");
            Ctl<QPushButton>(edit, 1).click(); // its own trigger is no duplicate
        });
        list.setCurrentItem(list.topLevelItem(1));
        // Opens the edit dialog and returns after it has closed, so the changed row can be checked
        // on the next line.
        emit list.itemDoubleClicked(list.topLevelItem(1), 0);
        EXPECT_EQ(list.topLevelItem(1)->text(2), "4");
        Ctl<QPushButton>(d, 5034).click();
        d.reject();
    });
    RunHotSpotsDialog(nullptr);
    EXPECT_EQ(caption, ResText(61321).toStdString());
    EXPECT_TRUE(boxes.empty());
    // c is renumbered from HotSpot2 to HotSpot1, and its 4096 survives an edit that changed just
    // the keys.
    EXPECT_EQ(File(), "[Main]\r\nHotSpot0=aaa,1,0\r\nHotSpot1=c,4,4096\r\n");
}

TEST_F(HotSpotsDialogTest, NewSetAsksAboutTheEditsAndStartsModified)
{
    UseSet("Main", "[Main]\r\nHotSpot0=a,b,0\r\n");
    std::vector<std::string> asked;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        auto& list = Ctl<QTreeWidget>(d, 5010);
        auto& sets = Ctl<QComboBox>(d, 5032);
        list.setCurrentItem(list.topLevelItem(0));
        Ctl<QPushButton>(d, 5043).click();
        auto& newSet = Ctl<QPushButton>(d, 5054);
        // Cancel leaves Main chosen with its deletion still unsaved, which is why the second click
        // asks the same question.
        asked.push_back(AnswerBox(QMessageBox::Cancel, [&] { newSet.click(); }).toStdString());
        EXPECT_EQ(sets.currentText(), "Main");
        asked.push_back(AnswerBox(QMessageBox::No, [&] { newSet.click(); }).toStdString());
        // A new set has no name yet: nothing is chosen in the box, and the save and delete buttons
        // for a named set are off.
        EXPECT_EQ(sets.currentIndex(), -1);
        EXPECT_EQ(Ctl<QGroupBox>(d, 5049).title(), ResText(61322));
        EXPECT_FALSE(Ctl<QPushButton>(d, 5034).isEnabled());
        EXPECT_FALSE(Ctl<QPushButton>(d, 5033).isEnabled());
        // The new, empty list counts as modified: leaving it asks.
        asked.push_back(AnswerBox(QMessageBox::Cancel, [&] {
                            sets.setCurrentIndex(0);
                            emit sets.activated(0);
                        }).toStdString());
        // The box goes back to showing no choice, since the unnamed list is still the one being
        // edited.
        EXPECT_EQ(sets.currentIndex(), -1);
        d.reject();
    });
    RunHotSpotsDialog(nullptr);
    // Starting a new set asks with the name of the edited one; leaving the unnamed list uses
    // another text, without a name.
    EXPECT_EQ(asked, (std::vector<std::string>{Formatted(61277, "Main"), Formatted(61277, "Main"),
                                               ResText(61279).toStdString()}));
    EXPECT_EQ(File(), "[Main]\r\nHotSpot0=a,b,0\r\n"); // No discarded the edit
}

TEST_F(HotSpotsDialogTest, TurningHotSpotsOnWithoutSetsWritesTheBuiltInSet)
{
    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) {
        EXPECT_FALSE(Ctl<QComboBox>(d, 5032).isEnabled());
        EXPECT_EQ(Ctl<QTreeWidget>(d, 5010).topLevelItemCount(), 0);
        // Ticking the box writes the set at once, so the file exists afterwards although the
        // dialog is cancelled. The option itself waits for OK.
        Ctl<QCheckBox>(d, 5013).click();
        EXPECT_TRUE(Ctl<QComboBox>(d, 5032).isEnabled());
        EXPECT_EQ(Ctl<QTreeWidget>(d, 5010).topLevelItemCount(), 93);
        d.reject();
    });
    RunHotSpotsDialog(nullptr);
    EXPECT_EQ(File().rfind("[Default]\r\nHotSpot0=PF01,<PF1>,0\r\n", 0), 0u);
    EXPECT_EQ(Wnd.bUseHotSpots, 0); // Cancel
}

// An unreadable file is reported once; the built-in set then cannot be saved either, and
// stays in the list under no name.
TEST_F(HotSpotsDialogTest, AnUnreadableFileIsReportedOnce)
{
    std::filesystem::create_directory(HotSpotFilePath());
    Wnd.bUseHotSpots = 1;
    std::vector<std::string> boxes;
    CDlgHotSpots dialog(nullptr);
    AnswerBoxesWhile(dialog, boxes);
    // Called directly, without exec: each box runs its own event loop, so the timer can still
    // answer it.
    dialog.Initialise();
    // Reading fails first, then saving the built-in set. A second read error would add a third
    // text.
    EXPECT_EQ(boxes, (std::vector<std::string>{Formatted(61281, HotSpotFilePath()), ResText(61227).toStdString()}));
    EXPECT_EQ(Ctl<QComboBox>(dialog, 5032).count(), 0);
    EXPECT_EQ(Ctl<QTreeWidget>(dialog, 5010).topLevelItemCount(), 93);
    // Without a set name there is nothing to save under, though all the built-in entries are
    // listed.
    EXPECT_FALSE(Ctl<QPushButton>(dialog, 5034).isEnabled());
}

} // namespace
