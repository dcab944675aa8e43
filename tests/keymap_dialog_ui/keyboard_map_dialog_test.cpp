/*
 * Drives the real dialog through its widgets, found by object name, while a shell script takes the
 * place of the editor program. The fixture prepares separate program and map folders and points
 * Wnd at them; a test adds its maps and the script before it builds the dialog. Since the editor
 * runs as another process, its results arrive later, and tests that start it wait with PumpUntil.
 * Message boxes land in the sink.
 */
#include "dialogs/ui/keyboard_map_dialog.h"

#include "core/wnd_data.h"
#include "tests/support/answering_sink.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace {

// Runs the event loop until `done` holds or five seconds have passed.
bool PumpUntil(const std::function<bool()>& done)
{
    // The steady clock keeps the limit unaffected by changes of the system time. The condition is
    // evaluated once more at the end, so success in the last round still counts.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class KeyboardMapDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        SetUiSink(&sink);
        // Both folder names contain a blank, so a path that gets split on its way to the editor
        // makes a test fail.
        std::filesystem::create_directories(bin.path() / "prog dir");
        std::filesystem::create_directories(dir.path() / "My Maps");
        programDir = bin.File("prog dir") + "/";
        mapDir = dir.File("My Maps") + "/";
        Wnd.strProgramDir = programDir;
        std::strcpy(Wnd.szKeyMapDir, mapDir.c_str());
        Wnd.szCurrentKeyMap[0] = '\0';
        Wnd.bModified = 0;
        Wnd.bTypeAhead = 1;
        Wnd.bDragDropMapper = 0;
    }
    // The sink is a member, so it is unregistered before the fixture destroys it.
    void TearDown() override { SetUiSink(nullptr); }

    // A stand-in editor: records its argv, runs `action` in the map folder, exits with `code`.
    void StandInEditor(const std::string& action, int code)
    {
        std::string path = programDir + "keyscribe";
        // "$2" is the map folder, since the arguments begin with /p and the folder. The action
        // runs there if the cd succeeds, and the last line sets the exit code whatever happened
        // before.
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + programDir + "argv'\ncd \"$2\" && " + action +
                             "\nexit " + std::to_string(code) + "\n";
        std::ofstream(path) << script;
        ::chmod(path.c_str(), 0755);
    }
    void Map(const std::string& name) { std::ofstream(mapDir + name) << "[KeysGeneral]\r\nKeys=0\r\n"; }
    std::string Argv() const
    {
        // Before the script has run there is no file and the result is empty, which a test can
        // poll for.
        std::ifstream in(programDir + "argv");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    QStringList Entries(QComboBox* list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

    AnsweringSink sink;
    TempDir bin, dir;
    std::string programDir, mapDir;
};

TEST_F(KeyboardMapDialogTest, NewStartsTheEditorWithItsArgumentsAndListsTheSavedMap)
{
    Map("Ops.kmp");
    Map("__Default.kmp");
    // The script saves a new map and also rewrites the default map, as a successful editor run
    // with exit code 0.
    StandInEditor("printf x > Payroll.kmp && printf y > __Default.kmp", 0);
    CDlgKeyboardMap dialog;
    auto* list = dialog.findChild<QComboBox*>("maps");
    EXPECT_EQ(Entries(list), (QStringList{"Default", "Ops"}));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("edit")->isEnabled());
    dialog.findChild<QPushButton*>("new")->click();
    // Three entries are the built-in one, Ops and Payroll; the rewritten default map must not add
    // a fourth.
    ASSERT_TRUE(PumpUntil([&] { return list->count() == 3; })) << "the list was not refreshed";
    EXPECT_EQ(Argv(), "/p\n" + mapDir + "\n/n\n");
    EXPECT_EQ(list->currentText(), "Payroll");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("edit")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("delete")->isEnabled());
    // Waited for separately, because the refreshed list does not prove that the file has been
    // removed yet.
    EXPECT_TRUE(PumpUntil([&] { return !Exists(mapDir + "__Default.kmp"); })) << "the default map was left";
}

TEST_F(KeyboardMapDialogTest, UserMapNamedLikeTheBuiltInEntryIsEditedAsItself)
{
    Map("Default.kmp");
    // Exit code 1 means nothing was saved, even though the script leaves a new file in the folder.
    StandInEditor("printf x > Other.kmp", 1);
    std::strcpy(Wnd.szCurrentKeyMap, "default.kmp");
    CDlgKeyboardMap dialog;
    auto* list = dialog.findChild<QComboBox*>("maps");
    ASSERT_EQ(Entries(list), (QStringList{"Default", "Default"}));
    // Both entries read "Default", so the index alone tells the user map, 1, from the built-in
    // one, 0.
    EXPECT_EQ(list->currentIndex(), 1);
    auto* edit = dialog.findChild<QPushButton*>("edit");
    ASSERT_TRUE(edit->isEnabled());
    edit->click();
    ASSERT_TRUE(PumpUntil([&] { return Argv().size() > 0; }));
    EXPECT_EQ(Argv(), "/p\n" + mapDir + "\n/e\nDefault.kmp\n");
    ASSERT_TRUE(PumpUntil([&] { return Exists(mapDir + "Other.kmp"); }));
    // An unwanted refresh could come after the file appears, so the loop runs 20 more rounds
    // before the count is checked.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(list->count(), 2) << "an editor that did not save leaves the list";
}

TEST_F(KeyboardMapDialogTest, PrefixOfAnotherMapIsReportedAndCleared)
{
    Map("Finance.kmp");
    std::strcpy(Wnd.szCurrentKeyMap, "Fin");
    CDlgKeyboardMap dialog;
    // Building the dialog is enough to trigger the report: "Fin" matches no whole name, so the
    // setting is cleared, marked as modified, and the built-in entry selected.
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].find("Fin"), std::string::npos);
    EXPECT_STREQ(Wnd.szCurrentKeyMap, "");
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(dialog.findChild<QComboBox*>("maps")->currentIndex(), 0);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("delete")->isEnabled());
}

TEST_F(KeyboardMapDialogTest, OkStoresTheChosenMapAndDeleteRemovesTheFile)
{
    Map("A.kmp");
    Map("B.kmp");
    CDlgKeyboardMap dialog;
    auto* list = dialog.findChild<QComboBox*>("maps");
    int b = list->findText("B");
    // 0 is the built-in entry and -1 means not found, so a usable index is above 0. The order of A
    // and B is not assumed.
    ASSERT_GT(b, 0);
    list->setCurrentIndex(b);
    dialog.findChild<QPushButton*>("delete")->click();
    EXPECT_FALSE(Exists(mapDir + "B.kmp"));
    EXPECT_EQ(list->count(), 2);
    // After a deletion the selection moves to the entry above, which exists because the built-in
    // entry stays at 0.
    EXPECT_EQ(list->currentIndex(), b - 1);
    list->setCurrentIndex(list->findText("A"));
    dialog.findChild<QCheckBox*>("buffer")->setChecked(false);
    // The choice reaches Wnd on acceptance, and the map name is stored without its extension.
    dialog.accept();
    EXPECT_STREQ(Wnd.szCurrentKeyMap, "A");
    EXPECT_EQ(Wnd.bTypeAhead, 0);
    EXPECT_EQ(Wnd.bModified, 1);
}

} // namespace
