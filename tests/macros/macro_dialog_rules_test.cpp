/*
 * Runs the decisions behind the save, play, manager and delay dialogs against real files in a
 * temporary folder. The fixture fills three things that have to agree: the global Wnd, a session
 * file on disk and the global MacroList. A test then builds a rules object, which puts its
 * questions to ScriptedAsk, and afterwards checks the result, the questions asked, Wnd and the
 * files. Edits in the manager and delay rules are held back until Ok applies them, while a delete
 * takes effect at once.
 */
#include "macro_fixture.h"

#include "automation/macro_dialog_rules.h"
#include "platform/private_profile.h"
#include "platform/ui_sink.h"
#include "string_table_fixture.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the dialogs' questions from a script and notes every message asked.
struct ScriptedAsk {
    std::deque<int> answers;
    std::vector<unsigned> asked;
    std::vector<std::vector<std::string>> args;
    // The returned function holds a pointer to this object, so the object has to outlive the rules
    // that were given it. In the tests it is a fixture member and the rules are locals.
    MacroAsk Ask()
    {
        return [this](unsigned, unsigned id, const std::vector<std::string>& a) {
            asked.push_back(id);
            args.push_back(a);
            // Plain notices need no scripted answer and get IDOK. A yes/no question without a
            // script gets IDOK too, which is neither IDYES nor IDNO, so such a test has to fill
            // the answers first.
            if (answers.empty())
                return int(IDOK);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
};

// "Logon" is the tool-bar and automatic macro on F5 (slot 3); "Other" has no assignment.
class MacroDialogRules : public ::testing::Test {
protected:
    TempDir dir;
    std::string session;
    ScriptedAsk ask;

    void SetUp() override
    {
        ASSERT_TRUE(LoadSourceStringTable());
        // Wnd is global and keeps what the previous test left in it. The reset has to come before
        // the session path and assignments below, or it would wipe them.
        Wnd = CWndData();
        UseMacroFolders(dir);
        // The three assignments go into the file here and into Wnd by hand below. Both copies are
        // needed: most checks look at Wnd, but the delete test reads the keys back from the file.
        session = dir.Write("Host.dcnf", "[Connection]\r\nAutoMacro=Logon\r\nToolbarPlayMacro=Logon\r\n"
                                         "[EasyKey]\r\nF5=Logon\r\n");
        SetText(Wnd.szSessionFile, session);
        Wnd.bSessionLoaded = 1;
        SetText(Wnd.szAutoMacro, "Logon");
        SetText(Wnd.szToolbarPlayMacro, "Logon");
        SetText(Wnd.EasyKey[3], "Logon");
        dir.Write("Macros/Logon.mac", MacroOf({EndRecord()}));
        dir.Write("Macros/Logon.dly", "[Delays]\r\nEnter=5\r\n");
        dir.Write("Macros/Other.mac", MacroOf({EndRecord()}));
        // Reads the folder, so the macro files have to exist by now. Logon comes out at index 0
        // and Other at index 1, which later calls of Select(1) rely on.
        LoadMacroList();
        ASSERT_EQ(MacroList.size(), 2u);
        ForgetChosenMacro();
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(dir.File("Macros/" + name)); }
    std::vector<std::string> SlotsNaming(const std::string& name)
    {
        std::vector<std::string> keys;
        for (int i = 0; i < kEasyKeySlots; ++i)
            if (name == Wnd.EasyKey[i])
                keys.push_back(EasyKeyName(i));
        return keys;
    }
};

struct SaveCase {
    const char* name;
    // In order: name, description, AutoMacro tick, tool-bar tick, EasyKey tick, slot. {"New", "d",
    // false, false, true, 4} asks for slot 4 and for neither flag; ticks left out are off.
    SaveMacroForm form;
    std::vector<int> answers;
    std::vector<unsigned> asked;
    bool saved;
    const char* toolbarAfter;
    const char* autoAfter;
    std::vector<std::string> logonSlots; // the EasyKeys naming "Logon" afterwards
};

class SaveRules : public MacroDialogRules, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveRules, AskWhatTheyMustAndWriteOnlyWhenAllowed)
{
    const SaveCase& c = GetParam();
    const std::string otherBefore = dir.Read("Macros/Other.mac");
    ask.answers.assign(c.answers.begin(), c.answers.end());
    SaveMacroRules rules(BuildMacroEditEntries(), ask.Ask());
    // Save may change the form, for instance by emptying the name after a No. It works on a copy,
    // and the checks below compare with the untouched case.
    SaveMacroForm form = c.form;
    const SaveMacroResult result = rules.Save(form);
    EXPECT_EQ(ask.asked, c.asked);
    EXPECT_EQ(result.saved, c.saved);
    EXPECT_EQ(std::string(Wnd.szToolbarPlayMacro), c.toolbarAfter);
    EXPECT_EQ(std::string(Wnd.szAutoMacro), c.autoAfter);
    EXPECT_EQ(SlotsNaming("Logon"), c.logonSlots);
    if (c.saved) {
        std::string description;
        ASSERT_TRUE(ReadMacroDescription(description, dir.File("Macros/" + c.form.name + ".mac")));
        EXPECT_EQ(description, c.form.description);
    } else {
        EXPECT_EQ(dir.Read("Macros/Other.mac"), otherBefore) << "a refused save wrote a file";
        EXPECT_FALSE(Exists("New.mac"));
    }
}

const std::vector<std::string> kF5{"F5"};

// A slot held by another macro is refused outright, while a flag held by another can move after a
// Yes. The last two rows save Logon over itself with both flags unticked, so both are cleared. An
// unticked EasyKey leaves F5 alone, but choosing slot 13 empties F5 and puts Logon on ShF3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRules,
    ::testing::Values(
        SaveCase{"EmptyName", {"", "d", true}, {}, {IDS_MACRO_NAME_FIRST}, false, "Logon", "Logon", kF5},
        SaveCase{"PathName", {"../New", "d"}, {}, {IDS_MACRO_BAD_NAME}, false, "Logon", "Logon", kF5},
        SaveCase{"ReplaceNo", {"Other", "d"}, {IDNO}, {IDS_MACRO_REPLACE}, false, "Logon", "Logon", kF5},
        SaveCase{"ReplaceYes", {"Other", "new text"}, {IDYES}, {IDS_MACRO_REPLACE}, true, "Logon", "Logon", kF5},
        SaveCase{"ToolbarMoves", {"New", "d", false, true}, {IDYES}, {IDS_MACRO_MOVE_TOOLBAR}, true, "New", "Logon",
                 kF5},
        SaveCase{"ToolbarStays", {"New", "d", false, true}, {IDNO}, {IDS_MACRO_MOVE_TOOLBAR}, false, "Logon",
                 "Logon", kF5},
        // A No to the second question leaves the first move undone too.
        SaveCase{"AutoStays", {"New", "d", true, true}, {IDYES, IDNO}, {IDS_MACRO_MOVE_TOOLBAR, IDS_MACRO_MOVE_AUTO},
                 false, "Logon", "Logon", kF5},
        SaveCase{"AutoMoves", {"New", "d", true}, {IDYES}, {IDS_MACRO_MOVE_AUTO}, true, "Logon", "New", kF5},
        SaveCase{"SlotTaken", {"New", "d", false, false, true, 3}, {}, {IDS_MACRO_SLOT_TAKEN}, false, "Logon",
                 "Logon", kF5},
        SaveCase{"NewSlot", {"New", "d", false, false, true, 4}, {}, {}, true, "Logon", "Logon", kF5},
        // Saving a macro over itself: its own slot and flags are no conflict.
        SaveCase{"ResaveKeepsItsSlot", {"Logon", "d", true, true, true, 3}, {IDYES}, {IDS_MACRO_REPLACE}, true,
                 "Logon", "Logon", kF5},
        SaveCase{"ResaveUntickedKeepsSlot", {"Logon", "d"}, {IDYES}, {IDS_MACRO_REPLACE}, true, "", "", kF5},
        SaveCase{"ResaveMovesSlot", {"Logon", "d", false, false, true, 13}, {IDYES}, {IDS_MACRO_REPLACE}, true, "",
                 "", {"ShF3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MacroDialogRules, SaveAnswersWithTheFieldToFix)
{
    SaveMacroRules rules(BuildMacroEditEntries(), ask.Ask());
    SaveMacroForm form{"", "", true};
    EXPECT_EQ(rules.Save(form).focus, SaveMacroFocus::Name);
    EXPECT_FALSE(form.autoMacro) << "the AutoMacro box stays ticked without a name";
    form = {"Other", ""};
    ask.answers = {IDNO};
    EXPECT_EQ(rules.Save(form).focus, SaveMacroFocus::Name);
    EXPECT_EQ(form.name, "") << "No to replacing keeps the name";
    form = {"New", "", false, false, true, 3};
    EXPECT_EQ(rules.Save(form).focus, SaveMacroFocus::Slot);
    EXPECT_EQ(ask.args.back(), std::vector<std::string>{"Logon"});
}

TEST_F(MacroDialogRules, SaveTicksNeedANameAndSlotsMayNotBeTaken)
{
    SaveMacroRules rules(BuildMacroEditEntries(), ask.Ask());
    EXPECT_FALSE(rules.MayTickAssignment({""}));
    EXPECT_TRUE(rules.MayTickAssignment({"New"}));
    // Set after the rules were built, so the check has to look at Wnd and can't rely on the
    // entries handed over earlier.
    SetText(Wnd.EasyKey[8], "Ghost"); // a macro the list does not show still holds its key
    // A refusal gives 0, which is also F1's own index; the list of questions checked at the end
    // tells which calls were refused.
    EXPECT_EQ(rules.ChooseSlot({"New"}, 8), 0);
    EXPECT_EQ(rules.ChooseSlot({"New"}, 3), 0);
    EXPECT_EQ(rules.ChooseSlot({"Logon"}, 3), 3);
    EXPECT_EQ(rules.ChooseSlot({"New"}, 12), 12);
    EXPECT_EQ(ask.asked, (std::vector<unsigned>{IDS_MACRO_NAME_FIRST, IDS_MACRO_SLOT_TAKEN, IDS_MACRO_SLOT_TAKEN}));
}

TEST_F(MacroDialogRules, SaveThatCannotWriteTheFileKeepsTheSettings)
{
    SetText(Wnd.szMacroDir, dir.File("Missing") + "/");
    SaveMacroRules rules(BuildMacroEditEntries(), ask.Ask());
    SaveMacroForm form{"New", "", true, true};
    // Both moves are allowed, so the failed write is the one thing left that can stop the save.
    // The two flags must still name Logon afterwards.
    ask.answers = {IDYES, IDYES};
    const SaveMacroResult result = rules.Save(form);
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.selectName);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Missing/New.mac")));
    EXPECT_EQ(std::string(Wnd.szToolbarPlayMacro), "Logon");
    EXPECT_EQ(std::string(Wnd.szAutoMacro), "Logon");
}

TEST_F(MacroDialogRules, PlayDialogRemembersTheChosenMacro)
{
    EXPECT_EQ(PlayDialogInitialIndex(MacroList), 0);
    ChooseMacroToPlay(MacroList[1]);
    EXPECT_EQ(std::string(Wnd.szPlayMacro), dir.File("Macros/Other.mac"));
    EXPECT_EQ(PlayDialogInitialIndex(MacroList), 1);
    // The remembered macro is gone from the list, so the index falls back to the first entry
    // instead of pointing past the end.
    MacroList.erase(MacroList.begin() + 1);
    EXPECT_EQ(PlayDialogInitialIndex(MacroList), 0);
}

TEST_F(MacroDialogRules, DeleteTakesTheDelayFileAndEveryAssignmentAtOnce)
{
    MacroManagerRules rules(ask.Ask());
    ask.answers = {IDYES};
    ASSERT_EQ(rules.DeleteShown(), MacroManagerRules::DeleteResult::Deleted);
    EXPECT_EQ(ask.args.front(), std::vector<std::string>{"Logon"});
    EXPECT_FALSE(Exists("Logon.mac"));
    EXPECT_FALSE(Exists("Logon.dly"));
    EXPECT_TRUE(Exists("Other.mac"));
    // The dialog is cancelled now: no setting may still name the deleted file.
    EXPECT_TRUE(SlotsNaming("Logon").empty());
    EXPECT_EQ(std::string(Wnd.szToolbarPlayMacro), "");
    EXPECT_EQ(std::string(Wnd.szAutoMacro), "");
    // The default "?" tells two cases apart: a missing key would give "?", so "" shows that the
    // key is still in the file with an empty value.
    for (auto [section, key] : {std::pair{"EasyKey", "F5"}, {"Connection", "AutoMacro"}, {"Connection", "ToolbarPlayMacro"}})
        EXPECT_EQ(GetPrivateProfileString(section, key, "?", session), "") << key;
    EXPECT_EQ(rules.Shown().name, "Other");
    ASSERT_EQ(MacroList.size(), 1u);
}

TEST_F(MacroDialogRules, DeleteNoKeepsAndTheLastDeleteCloses)
{
    MacroManagerRules rules(ask.Ask());
    ask.answers = {IDNO};
    EXPECT_EQ(rules.DeleteShown(), MacroManagerRules::DeleteResult::Kept);
    EXPECT_TRUE(Exists("Logon.mac"));
    EXPECT_EQ(SlotsNaming("Logon"), kF5);
    ask.answers = {IDYES, IDYES};
    // Other is the second of two entries. Deleting it leaves index 1 past the end, so the rules
    // have to step back to index 0.
    rules.Select(1);
    EXPECT_EQ(rules.DeleteShown(), MacroManagerRules::DeleteResult::Deleted);
    EXPECT_EQ(rules.Shown().name, "Logon") << "the last remaining macro is shown";
    EXPECT_EQ(rules.DeleteShown(), MacroManagerRules::DeleteResult::NoneLeft);
    EXPECT_EQ(ask.asked.back(), IDS_MACRO_NONE_LEFT);
}

TEST_F(MacroDialogRules, DeleteThatFailsChangesNothing)
{
    MacroManagerRules rules(ask.Ask());
    std::filesystem::remove(dir.File("Macros/Logon.mac"));
    ask.answers = {IDYES};
    EXPECT_EQ(rules.DeleteShown(), MacroManagerRules::DeleteResult::Kept);
    EXPECT_EQ(ask.asked.back(), IDS_MACRO_DELETE_FAILED);
    EXPECT_EQ(SlotsNaming("Logon"), kF5);
    // The delay file and the slots may go only once the macro file is really deleted, or a failed
    // delete would leave a macro stripped of both.
    EXPECT_TRUE(Exists("Logon.dly"));
    EXPECT_EQ(rules.Entries().size(), 2u);
}

struct FlagCase {
    const char* name;
    bool toolbar; // else AutoMacro
    int answer;
    const char* holderAfter;
};

class FlagMoves : public MacroDialogRules, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagMoves, AskBeforeTakingTheFlagFromAnotherMacro)
{
    const FlagCase& c = GetParam();
    MacroManagerRules rules(ask.Ask());
    rules.Select(1);
    ask.answers = {c.answer};
    // The result says whether the tick was accepted. With ToolbarNo the tick on Other is refused,
    // Ok then has nothing to change, Logon keeps the tool bar and bModified stays 0.
    const bool kept = c.toolbar ? rules.SetToolbar(true) : rules.SetAutoMacro(true);
    EXPECT_EQ(kept, c.answer == IDYES);
    EXPECT_EQ(ask.asked, std::vector<unsigned>{c.toolbar ? IDS_MACRO_MOVE_TOOLBAR : IDS_MACRO_MOVE_AUTO});
    EXPECT_EQ(ask.args.front(), (std::vector<std::string>{"Logon", "Other"}));
    ASSERT_TRUE(rules.Ok());
    EXPECT_EQ(std::string(c.toolbar ? Wnd.szToolbarPlayMacro : Wnd.szAutoMacro), c.holderAfter);
    EXPECT_EQ(Wnd.bModified, c.answer == IDYES ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagMoves,
                         ::testing::Values(FlagCase{"ToolbarYes", true, IDYES, "Other"},
                                           FlagCase{"ToolbarNo", true, IDNO, "Logon"},
                                           FlagCase{"AutoYes", false, IDYES, "Other"},
                                           FlagCase{"AutoNo", false, IDNO, "Logon"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MacroDialogRules, OkAppliesDescriptionsAndSlotsAndKeepsUnlistedAssignments)
{
    SetText(Wnd.EasyKey[5], "Ghost"); // F7: a macro that is not in the list
    MacroManagerRules rules(ask.Ask());
    rules.SetDescription("Sign on");
    rules.Select(1);
    rules.SetEasyKey(true);
    EXPECT_EQ(rules.ChooseSlot(5), 0) << "F7 belongs to Ghost";
    EXPECT_EQ(rules.ChooseSlot(3), 0) << "F5 belongs to Logon";
    EXPECT_EQ(rules.ChooseSlot(14), 14);
    ASSERT_TRUE(rules.Ok());
    std::string description;
    ASSERT_TRUE(ReadMacroDescription(description, dir.File("Macros/Logon.mac")));
    EXPECT_EQ(description, "Sign on");
    EXPECT_EQ(std::string(Wnd.EasyKey[14]), "Other");
    // Ghost has no entry in the dialog, so Ok can't rebuild all slots from its entries; it has to
    // leave the keys of unlisted macros alone.
    EXPECT_EQ(std::string(Wnd.EasyKey[5]), "Ghost");
    EXPECT_EQ(SlotsNaming("Logon"), kF5);
    EXPECT_TRUE(MacroList[1].easyKey);
    EXPECT_EQ(Wnd.bModified, 1);
}

TEST_F(MacroDialogRules, OkWithATakenSlotStaysOpenAndNoChangeMarksNothing)
{
    MacroManagerRules rules(ask.Ask());
    ASSERT_TRUE(rules.Ok());
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_TRUE(ask.asked.empty());
    SetText(Wnd.EasyKey[9], "Ghost");
    rules.Select(1);
    rules.SetEasyKey(true);
    SetText(Wnd.EasyKey[0], "Ghost"); // slot 0, shown when the box is ticked, is taken meanwhile
    // The slot was free when the box was ticked, so Ok has to check it against Wnd again.
    EXPECT_FALSE(rules.Ok());
    EXPECT_EQ(ask.asked, std::vector<unsigned>{IDS_MACRO_SLOT_TAKEN});
}

TEST_F(MacroDialogRules, UntickingTheToolbarMacroClearsIt)
{
    MacroManagerRules rules(ask.Ask());
    EXPECT_TRUE(rules.SetToolbar(false));
    ASSERT_TRUE(rules.Ok());
    EXPECT_EQ(std::string(Wnd.szToolbarPlayMacro), "");
    EXPECT_EQ(std::string(Wnd.szAutoMacro), "Logon");
}

TEST_F(MacroDialogRules, DelaysKeepEachKeyAndWriteAll31)
{
    MacroDelaysRules rules(dir.File("Macros/Logon.mac"));
    EXPECT_EQ(rules.Value(0), 5);
    // Select first stores the number under the key shown so far, then moves to the key given and
    // returns that key's stored value. So 7 goes to Enter (0) here, and -4 goes to PF3 (9) in the
    // next call.
    EXPECT_EQ(rules.Select(9, 7), 0); // Enter := 7, PF3 shown
    EXPECT_EQ(rules.Select(0, -4), 7) << "a negative delay is stored as 0";
    EXPECT_EQ(rules.Value(9), 0);
    ASSERT_TRUE(rules.Ok(12));
    const auto values = ReadMacroDelays(dir.File("Macros/Logon.dly"));
    EXPECT_EQ(values[0], 12);
    EXPECT_EQ(GetPrivateProfileKeys("Delays", dir.File("Macros/Logon.dly")).size(), std::size_t(kDelayKeyCount));
    EXPECT_EQ(rules.Defaults(), 0);
    EXPECT_EQ(rules.Selected(), 0);
    EXPECT_EQ(MacroDelaysRules::Clamp(-1), 0);
    // 1LL << 40 doesn't fit in 32 bits, and its low 32 bits are all zero. The value has to be
    // clamped before it is narrowed, or the result would be 0 instead of the maximum.
    EXPECT_EQ(MacroDelaysRules::Clamp(1LL << 40), kMaxDelayTenths);
}

} // namespace
