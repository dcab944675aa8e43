/*
 * Runs the save, manager and play dialogs for macros and checks the files and Wnd fields they
 * leave behind. A dialog blocks its caller while open, so a test first hands OnOpen a function
 * that works the controls by object name, then calls the Run function and looks at its result.
 * Message boxes go to a sink that answers at once. The tests share a folder with the macros Logon
 * and Other, the first of them assigned to the toolbar.
 */
#include "automation/ui/macro_dialogs.h"

#include "../macros/macro_fixture.h"
#include "../support/on_modal_open.h"
#include "../support/string_table_fixture.h"
#include "automation/macro_dialog_rules.h"
#include "automation/macro_recorder.h"
#include "platform/ui_sink.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers every message box with `answer` and keeps its text.
class AnsweringSink : public IUiSink {
public:
    int answer = IDYES;
    std::vector<std::string> boxes;
    void Post(UiTarget, unsigned, std::uintptr_t, std::intptr_t) override {}
    void StartTimer(UiTarget, unsigned, unsigned) override {}
    void StopTimer(UiTarget, unsigned) override {}
    // Returns without showing anything, so a question asked in the middle of a dialog cannot stall
    // the test.
    int MessageBox(const std::string& text, const std::string&, unsigned, bool) override
    {
        boxes.push_back(text);
        return answer;
    }
    void Beep() override {}
    bool IsUiThread() const override { return true; }
};

// Finds a control by type and object name together. A control of another type under the same name
// counts as missing and is reported by name.
template <class W>
W* Child(QDialog& d, const char* name)
{
    W* w = d.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class MacroDialogs : public ::testing::Test {
protected:
    TempDir dir;
    AnsweringSink sink;
    // Wnd is reset before the folders are set, since UseMacroFolders writes its paths into Wnd.
    // The list positions used below follow from the two files: Logon is 0 and Other is 1.
    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData();
        UseMacroFolders(dir);
        SetUiSink(&sink);
        dir.Write("Macros/Logon.mac", MacroOf({EndRecord()}));
        dir.Write("Macros/Other.mac", MacroOf({EndRecord()}));
        SetText(Wnd.szToolbarPlayMacro, "Logon");
    }
    // The sink is a member of the fixture and must not stay installed after it is gone.
    void TearDown() override { SetUiSink(nullptr); }
    std::string Text(unsigned id) { return *LoadResString(id); }
};

// The toolbar box is clicked twice. Without a name the click is refused with a message; with one
// it asks whether to take the toolbar over from Logon, and the sink says yes. That makes two boxes
// in all.
TEST_F(MacroDialogs, SaveNeedsANameForItsBoxesThenWritesTheHeaderAndMovesTheToolbar)
{
    OnOpen([this](QDialog& d) {
        auto* toolbar = Child<QCheckBox>(d, "macroToolbar");
        toolbar->click();
        EXPECT_FALSE(toolbar->isChecked()) << "ticked without a name";
        EXPECT_EQ(sink.boxes, std::vector<std::string>{Text(IDS_MACRO_NAME_FIRST)});
        Child<QLineEdit>(d, "macroName")->setText("Greeting");
        Child<QLineEdit>(d, "macroDescription")->setText("Says hi");
        toolbar->click();
        Child<QPushButton>(d, "macroSave")->click();
    });
    EXPECT_EQ(RunSaveMacroDialog(nullptr), IDOK);
    std::string description;
    ASSERT_TRUE(ReadMacroDescription(description, dir.File("Macros/Greeting.mac")));
    EXPECT_EQ(description, "Says hi");
    EXPECT_EQ(std::string(Wnd.szToolbarPlayMacro), "Greeting");
    EXPECT_EQ(sink.boxes.size(), 2u) << "the move from Logon was not asked";
}

TEST_F(MacroDialogs, SaveDialogContinuesOrCancelsWithoutWriting)
{
    OnOpen([](QDialog& d) { Child<QPushButton>(d, "macroContinue")->click(); });
    EXPECT_EQ(RunSaveMacroDialog(nullptr), kSaveMacroContinue);
    OnOpen([](QDialog& d) { d.reject(); });
    EXPECT_EQ(RunSaveMacroDialog(nullptr), IDCANCEL);
    // Still the two macros from the set-up, so neither way out has written a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "Macros"), {}), 2);
}

// Edits Logon, switches to Other and deletes that. Logon's new description must outlive both steps
// and reach its file when OK is pressed.
TEST_F(MacroDialogs, ManagerKeepsTheEditsOfEachMacroAndDeletesTheShownOne)
{
    OnOpen([](QDialog& d) {
        auto* list = Child<QComboBox>(d, "macroList");
        Child<QLineEdit>(d, "macroDescription")->setText("Sign on");
        list->setCurrentIndex(1);
        // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal
        // is sent by hand.
        emit list->activated(1);
        // The text MacroHeader writes by default, which shows that the edit for Logon did not
        // carry over to Other.
        EXPECT_EQ(Child<QLineEdit>(d, "macroDescription")->text(), "test");
        Child<QPushButton>(d, "macroDelete")->click(); // Other, answered Yes
        EXPECT_EQ(list->count(), 1);
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    RunMacroManagerDialog(nullptr);
    std::string description;
    ASSERT_TRUE(ReadMacroDescription(description, dir.File("Macros/Logon.mac")));
    EXPECT_EQ(description, "Sign on");
    EXPECT_FALSE(std::filesystem::exists(dir.File("Macros/Other.mac")));
}

TEST_F(MacroDialogs, PlayDialogSetsThePathOfTheChosenMacro)
{
    // Clears a choice remembered from an earlier dialog, so that the test does not depend on what
    // ran before it.
    ForgetChosenMacro();
    OnOpen([](QDialog& d) {
        Child<QComboBox>(d, "macroList")->setCurrentIndex(1);
        Child<QPushButton>(d, "macroPlay")->click();
    });
    ASSERT_TRUE(RunPlayMacroDialog(nullptr));
    EXPECT_EQ(std::string(Wnd.szPlayMacro), dir.File("Macros/Other.mac"));
    // The second dialog is cancelled. It must open on the macro played last and report that
    // nothing is to be played.
    OnOpen([](QDialog& d) {
        EXPECT_EQ(Child<QComboBox>(d, "macroList")->currentIndex(), 1) << "the last choice is not preselected";
        d.reject();
    });
    EXPECT_FALSE(RunPlayMacroDialog(nullptr));
}

} // namespace
