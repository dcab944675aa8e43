#include "dialogs/ui/hot_spots_dialog.h"

#include "../support/on_modal_open.h"
#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"
#include "core/format_text.h"
#include "core/ui/qt_ui_sink.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "dialogs/ui/hot_spot_edit_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Answers the message box that `open` brings up with `button`; its text.
QString AnswerBox(QMessageBox::StandardButton button, const std::function<void()>& open)
{
    QString text;
    OnOpen<QMessageBox>([&text, button](QMessageBox& box) {
        text = box.text();
        box.button(button)->click();
    });
    open();
    return text;
}

std::string Formatted(unsigned id, const std::string& arg)
{
    return FormatText(ResText(id).toStdString(), {FormatArg(arg)});
}

// Fills the edit dialog and presses OK.
struct NewHotSpot {
    const char* text;
    const char* keys;
    bool matchCase, before, after;
};
void FillAndOk(CDlgEditHotSpot& edit, const NewHotSpot& h)
{
    Ctl<QLineEdit>(edit, 5017).setText(h.text);
    Ctl<QRadioButton>(edit, 5018).click();
    Ctl<QLineEdit>(edit, 5021).setText(h.keys);
    Ctl<QCheckBox>(edit, 5027).setChecked(h.matchCase);
    Ctl<QCheckBox>(edit, 5028).setChecked(h.before);
    Ctl<QCheckBox>(edit, 5029).setChecked(h.after);
    Ctl<QPushButton>(edit, 1).click();
}

class HotSpotsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData{};
        Wnd.nSessionType = 2;
        Wnd.strUserDir = m_dir.path().string();
        HotSpots() = CHotSpotList{};
    }
    std::string File() const { return m_dir.Read("HotSpots.hot"); }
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
    EXPECT_FALSE(RunHotSpotsDialog(nullptr));
    const std::string file = File();
    EXPECT_EQ(file.rfind("[Default]\r\nHotSpot0=PF01,<PF1>,0\r\n", 0), 0u) << file.substr(0, 80);
    EXPECT_NE(file.find("\r\nHotSpot92=9=,<PF9>,0\r\n"), std::string::npos);
    EXPECT_EQ(Wnd.strHotSpotScheme, ""); // Cancel stores no option
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(HotSpotsDialogTest, SaveWritesTheEscapedFormAndOkPutsTheSetIntoUse)
{
    UseSet("Main", "[Main]\r\n[MAIN]\r\nHotSpot0=keep,<Enter>,0\r\n");
    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) {
        EXPECT_EQ(Ctl<QTreeWidget>(d, 5010).topLevelItemCount(), 0);
        EXPECT_EQ(Ctl<QComboBox>(d, 5032).currentText(), "Main");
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
    EXPECT_EQ(File(), "[Main]\r\nHotSpot0=PF3\\ Exit,<Pf3>,28672\r\n[MAIN]\r\nHotSpot0=keep,<Enter>,0\r\n");
    ASSERT_EQ(HotSpots().defs.size(), 1u);
    EXPECT_EQ(HotSpots().defs[0].strText, "PF3 Exit");
    EXPECT_EQ(Wnd.bModified, 0); // neither the set name nor an option changed
}

TEST_F(HotSpotsDialogTest, DuplicateTriggersAreRefusedByCase)
{
    UseSet("Main", "[Main]\r\nHotSpot0=PF1,<Pf1>,0\r\nHotSpot1=Exit,<Pf3>,4096\r\n");
    std::vector<std::string> shown;
    bool stayedOpen = true;
    OnOpen<CDlgHotSpots>([&](CDlgHotSpots& d) {
        OnOpen<CDlgEditHotSpot>([&](CDlgEditHotSpot& edit) {
            for (const char* text : {"pf1", "Exit"}) {
                shown.push_back(AnswerBox(QMessageBox::Ok, [&] {
                                    FillAndOk(edit, {text, "<Enter>", true, false, false});
                                }).toStdString());
                stayedOpen = stayedOpen && edit.isVisible();
            }
            FillAndOk(edit, {"EXIT", "<Enter>", true, false, false}); // the other spelling matches case
        });
        Ctl<QPushButton>(d, 5045).click();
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
        list.clearSelection();
        list.setCurrentItem(nullptr);
        Ctl<QPushButton>(d, 5043).click(); // nothing selected: nothing deleted
        EXPECT_EQ(list.topLevelItemCount(), 1);
        asked = AnswerBox(QMessageBox::Yes, [&] { Ctl<QPushButton>(d, 5033).click(); });
        EXPECT_FALSE(Ctl<QCheckBox>(d, 5013).isChecked());
        EXPECT_FALSE(Ctl<QComboBox>(d, 5032).isEnabled());
        EXPECT_EQ(Ctl<QComboBox>(d, 5032).count(), 0);
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunHotSpotsDialog(nullptr));
    EXPECT_EQ(asked.toStdString(), Formatted(61231, "Main"));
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
    EXPECT_FALSE(ok.isEnabled());
    std::vector<std::string> shown;
    OnOpen([&](QDialog&) {
        combo.setEditText("a]b");
        shown.push_back(AnswerBox(QMessageBox::Ok, [&] { ok.click(); }).toStdString());
        combo.setEditText("Other");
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
    positions.SetPositions({{10, 24}});
    auto& list = Ctl<QTreeWidget>(positions, 5038);
    auto& column = Ctl<QLineEdit>(positions, 5039);
    auto& row = Ctl<QLineEdit>(positions, 5040);
    auto& add = Ctl<QPushButton>(positions, 5042);
    auto& replace = Ctl<QPushButton>(positions, 5041);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "24");
    EXPECT_EQ(list.topLevelItem(0)->text(1), "10");
    column.setText("3");
    EXPECT_FALSE(add.isEnabled());
    row.setText("5");
    ASSERT_TRUE(add.isEnabled());
    add.click();
    EXPECT_TRUE(column.text().isEmpty());
    list.setCurrentItem(list.topLevelItem(0));
    emit list.itemClicked(list.topLevelItem(0), 0);
    EXPECT_EQ(column.text(), "10");
    EXPECT_FALSE(replace.isEnabled());
    row.setText("23");
    ASSERT_TRUE(replace.isEnabled());
    replace.click();
    EXPECT_EQ(positions.GetPositions(), (std::vector<HotSpotPosition>{{10, 23}, {3, 5}}));

    CDlgHotSpotPositions empty(nullptr);
    OnOpen([](QDialog& d) { Ctl<QPushButton>(d, 1).click(); });
    EXPECT_EQ(empty.exec(), QDialog::Rejected);
}

} // namespace
