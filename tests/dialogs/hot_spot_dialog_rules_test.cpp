/*
 * Checks the rules the hot spot dialogs rely on: the built-in set, the one-line save form,
 * duplicate triggers, set names, enabling of controls and the key menu. Definitions are built in
 * memory and pass through Format and Parse as they would on their way to a file and back. The
 * other rules take plain lists, names and counts, so no window is needed.
 */
#include "dialogs/hot_spot_dialog_rules.h"

#include <gtest/gtest.h>

namespace {

// The default action makes a definition complete, so a case that needs an incomplete one has to
// pass an empty text or action.
CHotSpotDef Def(const std::string& text, bool matchCase, const std::string& action = "<Enter>")
{
    CHotSpotDef d;
    d.strText = text;
    d.strAction = action;
    d.bMatchCase = matchCase;
    return d;
}

TEST(HotSpotDialogRules, BuiltInSetLines)
{
    const std::vector<CHotSpotDef> set = DefaultHotSpotSet();
    // The 93 entries are 3 PA keys, 33 PF forms, 33 F forms and 24 of the form 1=. A group of 33
    // holds 1 to 9, then 01 to 09, then 10 to 24, which is why PF01 is at 12 and PF10 at 21.
    ASSERT_EQ(set.size(), 93u);
    const struct {
        std::size_t index;
        const char* line;
    } cases[] = {{0, "PA1,<PA1>,0"},   {2, "PA3,<PA3>,0"},    {3, "PF1,<PF1>,0"},   {12, "PF01,<PF1>,0"},
                 {20, "PF09,<PF9>,0"}, {21, "PF10,<PF10>,0"}, {35, "PF24,<PF24>,0"}, {36, "F1,<PF1>,0"},
                 {45, "F01,<PF1>,0"},  {68, "F24,<PF24>,0"},  {69, "1=,<PF1>,0"},    {92, "24=,<PF24>,0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(set[c.index].Format(), c.line);
        EXPECT_EQ(set[c.index].nKind, kHotSpotKeys);
        // The flags share the last number of the line with the kind, and the line is compared
        // above; this pins each field by itself.
        EXPECT_FALSE(set[c.index].bMatchCase || set[c.index].bBlankBefore || set[c.index].bBlankAfter ||
                     set[c.index].bListedOnly);
        EXPECT_TRUE(set[c.index].positions.empty());
    }
}

TEST(HotSpotDialogRules, EscapedSaveFormReadsBack)
{
    CHotSpotDef d = Def("PF3 Exit", true, "<Pf3>");
    d.bBlankBefore = d.bBlankAfter = true;
    // Kind and flags are saved as one number. Match case, blank before and blank after add up to
    // 4096 + 8192 + 16384 = 28672, and the key kind adds nothing.
    EXPECT_EQ(d.Format(), "PF3\\ Exit,<Pf3>,28672");
    CHotSpotDef odd = Def("a,b\\c d", false, "x, y");
    odd.nKind = kHotSpotOpen;
    odd.bListedOnly = true;
    odd.positions = {{10, 24}};
    // Commas, backslashes and blanks inside a field get a backslash, because a bare comma ends the
    // field. The number 32770 is 32768 + 2, for listed only together with the open kind, and the
    // position follows as two more fields.
    EXPECT_EQ(odd.Format(), "a\\,b\\\\c\\ d,x\\,\\ y,32770,10,24");
    CHotSpotDef back;
    back.Parse(odd.Format());
    EXPECT_EQ(back, odd);
    // The last four cells are match case, blank before, blank after and listed only, in that
    // order. The two rows have opposite flags, so a swap of the listed cell with another would
    // show.
    EXPECT_EQ(HotSpotRowCells(odd), (std::array<std::string, 7>{"a,b\\c d", "APP", "x, y", "N", "N", "N", "Y"}));
    EXPECT_EQ(HotSpotRowCells(d), (std::array<std::string, 7>{"PF3 Exit", "KEY", "<Pf3>", "Y", "Y", "Y", "N"}));
}

TEST(HotSpotDialogRules, DuplicateTriggers)
{
    // The first entry ignores case and the other two differ only in case, which is allowed because
    // both are case-sensitive. The list thus holds each situation a new trigger can meet.
    const std::vector<CHotSpotDef> list = {Def("Exit", false), Def("Help", true), Def("help", true)};
    const struct {
        const char* text;
        int editing;
        HotSpotDuplicate want;
    } cases[] = {
        {"EXIT", -1, HotSpotDuplicate::OtherCase}, // against one that ignores case: 61251
        {"Exit", -1, HotSpotDuplicate::OtherCase},
        {"Help", -1, HotSpotDuplicate::Exact},     // identical to a case-sensitive one: 61250
        {"HELP", -1, HotSpotDuplicate::None},      // other case of case-sensitive ones: accepted
        {"Exit", 0, HotSpotDuplicate::None},       // the definition being edited is skipped
        {"Help", 1, HotSpotDuplicate::None},
        {"help", 1, HotSpotDuplicate::Exact},
        {"Quit", -1, HotSpotDuplicate::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindHotSpotDuplicate(list, c.text, c.editing), c.want) << c.text << " editing " << c.editing;
}

TEST(HotSpotDialogRules, DeletingASetChoosesTheOneBefore)
{
    EXPECT_EQ(SetAfterDelete({"Only"}, 0), std::nullopt); // hot spots go off in the dialog
    // The first set has none before it, so the one that moves up into its place is chosen.
    EXPECT_EQ(SetAfterDelete({"A", "B", "C"}, 0), "B");
    EXPECT_EQ(SetAfterDelete({"A", "B", "C"}, 1), "A");
    EXPECT_EQ(SetAfterDelete({"A", "B", "C"}, 2), "B");
    EXPECT_EQ(SetAfterDelete({}, 0), std::nullopt);
}

TEST(HotSpotDialogRules, SetNames)
{
    // The third argument is the name that may be kept without a question. Main exists but is
    // accepted because it is that name, whereas Other exists and leads to Replace.
    const std::vector<std::string> existing = {"Main", "Other"};
    EXPECT_EQ(CheckHotSpotSetName("", existing, "Main"), SetNameCheck::Invalid);
    EXPECT_EQ(CheckHotSpotSetName(" Lead", existing, "Main"), SetNameCheck::Invalid);
    EXPECT_EQ(CheckHotSpotSetName("A]B", existing, "Main"), SetNameCheck::Invalid);
    EXPECT_EQ(CheckHotSpotSetName("A\nB", existing, "Main"), SetNameCheck::Invalid);
    EXPECT_EQ(CheckHotSpotSetName("Other", existing, "Main"), SetNameCheck::Replace);
    EXPECT_EQ(CheckHotSpotSetName("Main", existing, "Main"), SetNameCheck::Accept);
    EXPECT_EQ(CheckHotSpotSetName("MAIN", existing, "Main"), SetNameCheck::Accept); // names keep their case
    // Only the leading blank rules a name out here; a trailing one is tolerated, unlike in colour
    // scheme names.
    EXPECT_FALSE(IsOfferableSetName(" x"));
    EXPECT_TRUE(IsOfferableSetName("x "));
    // A list with nothing but the default name does not count as having a set of one's own.
    EXPECT_FALSE(HasOwnHotSpotSet({"Default"}, "Default"));
    EXPECT_TRUE(HasOwnHotSpotSet({"Default", "Mine"}, "Default"));
}

TEST(HotSpotDialogRules, Enabling)
{
    // With hot spots off, five definitions and a named set make no difference.
    EXPECT_EQ(HotSpotControls(false, 5, true).setsAndList, false);
    EXPECT_EQ(HotSpotControls(false, 5, true).setCommands, false);
    const HotSpotEnabling empty = HotSpotControls(true, 0, false);
    EXPECT_TRUE(empty.setsAndList);
    // Each command has its own condition: deleting needs at least one definition, while creating a
    // set and the set commands need the third argument to be true. The cases below switch one
    // condition at a time.
    EXPECT_FALSE(empty.deleteDef || empty.newSet || empty.setCommands);
    const HotSpotEnabling named = HotSpotControls(true, 0, true);
    EXPECT_TRUE(named.newSet && named.setCommands);
    EXPECT_FALSE(named.deleteDef);
    EXPECT_TRUE(HotSpotControls(true, 2, false).deleteDef);
    EXPECT_FALSE(HotSpotControls(true, 2, false).setCommands);
}

TEST(HotSpotDialogRules, KeyMenuAndCompleteness)
{
    EXPECT_EQ(KeyMenuMnemonic(32780), "<Attn>");
    EXPECT_EQ(KeyMenuMnemonic(32784), std::nullopt); // message 61252
    EXPECT_EQ(KeyMenuMnemonic(32795), "<Enter>");
    EXPECT_EQ(KeyMenuMnemonic(32807), "<Tab>");
    EXPECT_EQ(KeyMenuMnemonic(32808), "<Pa1>");
    EXPECT_EQ(KeyMenuMnemonic(32810), "<Pa3>");
    EXPECT_EQ(KeyMenuMnemonic(32811), "<Pf1>");
    EXPECT_EQ(KeyMenuMnemonic(32834), "<Pf24>");
    EXPECT_EQ(KeyMenuMnemonic(32835), std::nullopt);
    EXPECT_FALSE(IsCompleteHotSpot(Def("", false)));
    EXPECT_FALSE(IsCompleteHotSpot(Def("Exit", false, "")));
    EXPECT_TRUE(IsCompleteHotSpot(Def("Exit", false)));
}

TEST(HotSpotDialogRules, EveryKeyMenuCommandInsertsItsMnemonic)
{
    // The position in this table is the command number minus 32780, so the order matters and the
    // null entry must stay at 4, which is command 32784.
    const char* const named[] = {"<Attn>",     "<BackSpace>", "<BackTab>",      "<CapsLock>", nullptr,
                                 "<Down>",     "<Clear>",     "<Left>",         "<Left2>",    "<Right>",
                                 "<Right2>",   "<CursorSelect>", "<Up>",        "<Delete>",   "<Dup>",
                                 "<Enter>",    "<EraseEOF>",  "<EraseInput>",   "<FieldMark>", "<Home>",
                                 "<Insert>",   "<NewLine>",   "<PenSel>",       "<Print>",    "<Reset>",
                                 "<ShiftOn>",  "<SysReq>",    "<Tab>",          "<Pa1>",      "<Pa2>",
                                 "<Pa3>"};
    unsigned command = 32780;
    for (const char* n : named) {
        EXPECT_EQ(KeyMenuMnemonic(command), n ? std::optional<std::string>(n) : std::nullopt) << command;
        ++command;
    }
    // The count carries on from the table: 31 entries end at 32810, so Pf1 is 32811 and Pf24 is
    // 32834.
    for (int pf = 1; pf <= 24; ++pf, ++command)
        EXPECT_EQ(KeyMenuMnemonic(command), "<Pf" + std::to_string(pf) + ">") << command;
    // Guards the table itself, since a missing or extra entry would shift the number reached here.
    EXPECT_EQ(command, 32835u);
    EXPECT_EQ(KeyMenuMnemonic(32779), std::nullopt);
}

} // namespace
