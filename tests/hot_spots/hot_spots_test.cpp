/*
 * Checks how texts on the host screen become clickable buttons, how the definitions are written to
 * and read from a file of named sets, and which text under a click is offered for a new
 * definition. A scan takes the screen as one string with a blank before, between and after the
 * rows, plus definitions sorted longest first, and returns rectangles. Two randomised tests
 * compare the search and the whole scan with plain versions written here. The screen and file
 * tests work on the globals PS and Wnd, so they set up what they need themselves.
 */
#include "core/wnd_data.h"
#include "host/presentation_space.h"
#include "platform/mutex.h"
#include "terminal/hot_spots.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

constexpr int kW = 8, kH = 16;

CHotSpotDef Def(const std::string& text, bool matchCase, bool before, bool after)
{
    CHotSpotDef d;
    d.strText = text;
    d.strAction = "<Enter>";
    d.bMatchCase = matchCase;
    d.bBlankBefore = before;
    d.bBlankAfter = after;
    return d;
}

// A screen text of rows of `cols` characters, as HotSpotScreenText lays it out.
std::string ScreenOf(const std::vector<std::string>& rows, std::uint32_t cols)
{
    // Cell c of row r lands at 1 + r * (cols + 1) + c, counted from 0, and the added blanks let a
    // text at a row edge count as standing alone. No row may be longer than cols, or the unsigned
    // padding length wraps round.
    std::string s = " ";
    for (const std::string& r : rows)
        s += r + std::string(cols - r.size(), ' ') + " ";
    return s;
}

// Columns count from 1 but rows from 0. Cells(3, 0, 8) is {17, 0, 81, 16}: left (3 - 1) * 8 + 1,
// right 64 further on.
HotSpotRect Cells(int column, int row, int length)
{
    return {(column - 1) * kW + 1, row * kH, (column - 1) * kW + 1 + length * kW, row * kH + kH};
}

TEST(HotSpotLine, ParseAndFormatTheWrittenForm)
{
    CHotSpotDef d;
    // 28672 is 0x7000, three flag bits for match case and the two blanks, with kind 0 in the low
    // bits. The blank inside the text is escaped and must be written back that way.
    d.Parse("PF3\\ Exit,<Pf3>,28672");
    EXPECT_EQ(d.strText, "PF3 Exit");
    EXPECT_EQ(d.strAction, "<Pf3>");
    EXPECT_EQ(d.nKind, kHotSpotKeys);
    EXPECT_TRUE(d.bMatchCase && d.bBlankBefore && d.bBlankAfter);
    EXPECT_FALSE(d.bListedOnly);
    EXPECT_EQ(d.Format(), "PF3\\ Exit,<Pf3>,28672");

    // The written form may differ from the line read: kind 7 is not known, becomes 0 and is
    // written as 0. 32770 is 0x8002, kind 2 plus the bit that goes with the column and row pairs
    // behind it.
    struct Case {
        const char* line;
        std::string text, action;
        int kind;
        std::vector<HotSpotPosition> positions;
        std::string written;
    } cases[] = {
        {"a\\,b,c\\\\d,1", "a,b", "c\\d", 1, {}, "a\\,b,c\\\\d,1"},
        {"Menu,/usr/bin/x,32770,10,24,3,1", "Menu", "/usr/bin/x", 2, {{10, 24}, {3, 1}},
         "Menu,/usr/bin/x,32770,10,24,3,1"},
        {"X,Y,7", "X", "Y", 0, {}, "X,Y,0"},
    };
    for (const Case& c : cases) {
        CHotSpotDef p;
        p.Parse(c.line);
        EXPECT_EQ(p.strText, c.text) << c.line;
        EXPECT_EQ(p.strAction, c.action) << c.line;
        EXPECT_EQ(p.nKind, c.kind) << c.line;
        EXPECT_EQ(p.positions, c.positions) << c.line;
        EXPECT_EQ(p.Format(), c.written) << c.line;
    }
}

TEST(HotSpotScan, ButtonsByScreenAndDefinitions)
{
    // In the row-end case the joined screen text does contain "PF3 Exit", made of the end of one
    // row, the blank between and the start of the next, so the scan has to reject it by position.
    // In "aaaa" the search goes on behind the first match, which gives columns 1 and 3 but not 2.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<CHotSpotDef> defs;
        std::vector<HotSpotRect> rects;
    } cases[] = {
        {"longest first: PF1=Help claims PF1", {"  PF1=Help"}, {Def("PF1=Help", true, false, false), Def("PF1", true, false, false)},
         {Cells(3, 0, 8)}},
        {"blanks: Exit alone at the row start", {"Exit Exits"}, {Def("Exit", true, true, true)}, {Cells(1, 0, 4)}},
        {"blanks: the row end counts as a blank", {"", "      Exit"}, {Def("Exit", true, true, true)}, {Cells(7, 1, 4)}},
        {"case rule: without match case any case", {"exit EXIT"}, {Def("Exit", false, false, false)},
         {Cells(1, 0, 4), Cells(6, 0, 4)}},
        {"case rule: with match case only the same", {"exit Exit"}, {Def("Exit", true, false, false)}, {Cells(6, 0, 4)}},
        {"never across a row end", {"       PF3", "Exit"}, {Def("PF3 Exit", false, false, false)}, {}},
        {"matches of one text never overlap", {"aaaa"}, {Def("aa", true, false, false)},
         {Cells(1, 0, 2), Cells(3, 0, 2)}},
        {"PF3 Exit in one row", {"PF3 Exit"}, {Def("PF3 Exit", true, true, true)}, {Cells(1, 0, 8)}},
        {"case rule: accented letters of the PC code page fold", {"x \xE9t\xE9"}, {Def("\xC9T\xC9", false, true, true)},
         {Cells(3, 0, 3)}},
        {"blanks: a longer word is no match", {"Exits", " Exit."}, {Def("Exit", false, true, true)}, {}},
    };
    for (const Case& c : cases) {
        std::vector<CHotSpotDef> defs = c.defs;
        // An earlier definition claims its cells first, so the caller must sort before scanning;
        // with PF1 in front, PF1=Help would lose its place to the shorter text.
        SortHotSpotsByLength(defs);
        std::vector<HotSpotRect> rects;
        for (const CHotSpotButton& b : ScanHotSpots(ScreenOf(c.rows, 10), 10, defs, kW, kH))
            rects.push_back(b.rect);
        EXPECT_EQ(rects, c.rects) << c.name;
    }
}

TEST(HotSpotScan, ListedPositionsOnly)
{
    // GO also stands at the top left, which is not listed and so gives no button. The listed pair
    // is column 10, row 24, both counted from 1, hence row 23 in Cells.
    CHotSpotDef d = Def("GO", true, false, false);
    d.bListedOnly = true;
    d.positions = {{10, 24}};
    std::vector<std::string> rows(24);
    rows[0] = "GO";
    rows[23] = "         GO";
    const auto buttons = ScanHotSpots(ScreenOf(rows, 80), 80, {d}, kW, kH);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].rect, Cells(10, 23, 2));
    EXPECT_EQ(buttons[0].strText, "GO");
}

// A plain search gives the same first matches as the shift-table search.
TEST(HotSpotScan, AgreesWithAPlainSearchOnRandomScreens)
{
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Few letters make matches and near misses frequent. \xE9 and \xC9 are the two cases of one
    // accented letter, so folding beyond ASCII is covered too.
    const std::string alphabet = "abAB \xE9\xC9";
    auto plain = [](const std::string& text, const std::string& pattern, std::size_t from, bool fold) {
        // Written as a sum because the sizes are unsigned: text.size() - pattern.size() would wrap
        // for a pattern longer than the text, whereas this just finds nothing.
        for (std::size_t s = from; s + pattern.size() <= text.size(); ++s) {
            std::size_t i = 0;
            while (i < pattern.size() &&
                   (fold ? HotSpotUpper(text[s + i]) == HotSpotUpper(pattern[i]) : text[s + i] == pattern[i]))
                ++i;
            if (i == pattern.size())
                return s;
        }
        return std::string::npos;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text(1 + random() % 60, ' '), pattern(1 + random() % 4, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        for (char& c : pattern)
            c = alphabet[random() % alphabet.size()];
        const bool fold = random() % 2;
        // Includes the start at text.size(), where nothing is left to search and both must return
        // npos.
        for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 5)
            ASSERT_EQ(FindHotSpotPattern(text, pattern, from, fold), plain(text, pattern, from, fold))
                << "text '" << text << "' pattern '" << pattern << "' from " << from << " fold " << fold;
    }
}

// The buttons as a plain reading of the rules finds them, cell by cell on the rows: a
// definition's matches taken left to right and top to bottom, each starting behind the
// previous one (with its blanks); a match that overlaps an earlier button is dropped.
std::vector<CHotSpotButton> PlainScan(const std::vector<std::string>& rows, std::size_t cols,
                                      const std::vector<CHotSpotDef>& defs)
{
    std::vector<CHotSpotButton> buttons;
    auto same = [](char a, char b, bool fold) { return fold ? HotSpotUpper(a) == HotSpotUpper(b) : a == b; };
    for (const CHotSpotDef& d : defs) {
        const std::size_t n = d.strText.size();
        std::size_t nextStart = 0; // in the screen text: a blank, then each row and a blank
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Keeps the whole text inside one row, so a match across a row end cannot arise here.
            for (std::size_t c = 0; c + n <= cols; ++c) {
                // The place where the match begins in the screen text, its leading blank included.
                // With 12 columns, row 1 and c = 0 give 14, or 13 with a blank before, which is
                // the blank between the rows.
                const std::size_t start = 1 + r * (cols + 1) + c - (d.bBlankBefore ? 1 : 0);
                // The first and last column count as having a blank beside them, as the screen
                // text has one there.
                bool match = start >= nextStart && (!d.bBlankBefore || c == 0 || rows[r][c - 1] == ' ') &&
                             (!d.bBlankAfter || c + n == cols || rows[r][c + n] == ' ');
                for (std::size_t i = 0; match && i < n; ++i)
                    match = same(rows[r][c + i], d.strText[i], !d.bMatchCase);
                if (!match)
                    continue;
                // The blanks are used up with the match. For "Exit Exit" with both blanks
                // required, the first match starts at 0 and sets this to 6; the second would start
                // at 5, sharing the blank, and is refused. This is set before the overlap test, so
                // a match dropped there still moves the search on.
                nextStart = start + n + d.bBlankBefore + d.bBlankAfter;
                const HotSpotRect rect = Cells(static_cast<int>(c + 1), static_cast<int>(r), static_cast<int>(n));
                // Compares the cells of the text only, without the blanks, and against the buttons
                // of all definitions so far.
                if (std::any_of(buttons.begin(), buttons.end(), [&](const auto& b) { return b.rect.Overlaps(rect); }))
                    continue;
                CHotSpotButton& b = buttons.emplace_back();
                b.rect = rect;
                // Taken from the screen and not from the definition, as the two can differ in
                // case.
                b.strText = rows[r].substr(c, n);
                b.strAction = d.strAction;
            }
        }
    }
    return buttons;
}

TEST(HotSpotScan, AgreesWithAPlainReadingOnRandomScreens)
{
    std::mt19937 random(2024);
    const std::string alphabet = "PFpf1= \xE9\xC9";
    auto pick = [&](std::size_t length) {
        std::string s(length, ' ');
        for (char& ch : s)
            ch = alphabet[random() % alphabet.size()];
        return s;
    };
    constexpr std::size_t kCols = 12;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> rows;
        for (int r = 0; r < 3; ++r)
            rows.push_back(pick(kCols));
        std::vector<CHotSpotDef> defs;
        // count is drawn once in the initialiser; in the condition it would be drawn anew on every
        // pass.
        for (std::size_t i = 0, count = 1 + random() % 4; i < count; ++i) {
            defs.push_back(Def(pick(1 + random() % 4), random() % 2, random() % 2, random() % 2));
            // A different action for each definition, so the comparison also notices a button made
            // by the wrong one.
            defs.back().strAction = "<PF" + std::to_string(i + 1) + ">";
        }
        // Sorted once for both scans, because the order decides which of two overlapping texts
        // wins.
        SortHotSpotsByLength(defs);
        const auto scanned = ScanHotSpots(ScreenOf(rows, kCols), kCols, defs, kW, kH);
        const auto plain = PlainScan(rows, kCols, defs);
        std::string screen;
        for (const std::string& r : rows)
            screen += "[" + r + "]";
        // The sizes must agree before the loop indexes scanned by the length of plain, so this
        // check has to end the test.
        ASSERT_EQ(scanned.size(), plain.size()) << screen << " first text '" << defs[0].strText << "'";
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(scanned[i].rect, plain[i].rect) << screen << " button " << i;
            EXPECT_EQ(scanned[i].strText, plain[i].strText) << screen << " button " << i;
            EXPECT_EQ(scanned[i].strAction, plain[i].strAction) << screen << " button " << i;
        }
    }
}

TEST(HotSpotScreen, BlanksWhereNoHotSpotCanBe)
{
    Wnd = CWndData();
    ASSERT_TRUE(PS.Resize(2, 10));
    PS.Clear(false);
    // Puts a visible F into the attribute cell, so the result shows that attribute cells are
    // blanked whatever they hold. It must run after the loop that writes the characters, which
    // would overwrite the F.
    auto field = [](std::uint32_t fa, std::uint8_t attr) {
        CellAttr a = CPresentationSpace::DefaultAttr();
        CPresentationSpace::FieldAttributeToAttr(a, attr);
        a.nAttr |= ATTR_FIELD;
        PS.m_pAttrs[fa] = a;
        PS.m_pChars[fa] = 'F';
    };
    const std::string chars = "FPF3FABCDEXYZ12345F7";
    for (std::size_t i = 0; i < chars.size(); ++i)
        PS.m_pChars[i] = static_cast<std::uint8_t>(chars[i]);
    field(0, 0x20);  // protected: PF3
    field(4, 0x01);  // unprotected, modified: ABCDE typed by the user
    field(10, 0x2C); // protected non-display: XYZ12345
    field(18, 0x20);
    PS.m_pChars[19] = 0;
    PS.UpdateFlags();
    // Only cells 1 to 3 survive. Blanked are the attribute cells, the modified input in 5 to 9,
    // the non-display data in 11 to 17 and the null in 19. Each row keeps its ten places, so
    // positions still match the screen.
    EXPECT_EQ(HotSpotScreenText(PS), std::string(" ") + " PF3      " + " " + "          " + " ");
}

TEST(HotSpotSets, DefaultSetHas93Lines)
{
    const std::vector<std::string> lines = DefaultHotSpotLines();
    // The indexes below pin the order as well as the count: the forms from "1=" to "24=" fill the
    // last 24 places, 69 to 92.
    ASSERT_EQ(lines.size(), 93u);
    EXPECT_EQ(lines.front(), "PA1,<PA1>,0");
    EXPECT_EQ(lines[3], "PF1,<PF1>,0");
    EXPECT_EQ(lines[12], "PF01,<PF1>,0");
    EXPECT_EQ(lines[68], "F24,<PF24>,0");
    EXPECT_EQ(lines[69], "1=,<PF1>,0");
    EXPECT_EQ(lines.back(), "24=,<PF24>,0");
}

TEST(HotSpotSets, NamesAreExactAndWellFormed)
{
    // A name is written between brackets on a line of its own, so a closing bracket or a line
    // break would spoil the section header.
    for (const char* bad : {"", "a]b", "a\rb", "a\nb"})
        EXPECT_FALSE(IsValidHotSpotSetName(bad)) << bad;
    EXPECT_TRUE(IsValidHotSpotSetName("Main set"));

    std::vector<HotSpotFileSection> file = ParseHotSpotFile("[Main]\r\nHotSpot0=a,b,0\r\n[Other]\nHotSpot0=x,y,0\nHotSpot1=z,w,0\nHotSpot3=q,q,0\n");
    std::vector<CHotSpotDef> defs(1);
    defs[0].Parse("NEW,<Enter>,0");
    // Names are compared with their case, so MAIN is a new section at the end and Main stays
    // untouched. The formatted file also shows that bare line feeds become CR LF and that the
    // unreachable HotSpot3 is kept.
    PutHotSpotSet(file, "MAIN", &defs);
    EXPECT_EQ(FormatHotSpotFile(file), "[Main]\r\nHotSpot0=a,b,0\r\n[Other]\r\nHotSpot0=x,y,0\r\nHotSpot1=z,w,0\r\n"
                                       "HotSpot3=q,q,0\r\n[MAIN]\r\nHotSpot0=NEW,<Enter>,0\r\n");
    EXPECT_FALSE(HotSpotSetOf(file, {}, "main"));
    EXPECT_EQ(HotSpotSetOf(file, {}, "Other")->size(), 2u); // numbered 0, 1 and 3: the first two
    // A null pointer in place of the definitions removes the section; only the exact name goes,
    // and MAIN remains.
    PutHotSpotSet(file, "Main", nullptr);
    EXPECT_FALSE(HotSpotSetOf(file, {}, "Main"));
    EXPECT_EQ(HotSpotSetOf(file, {}, "MAIN")->at(0).strText, "NEW");
    // The second file is laid over the first line by line: its HotSpot1 replaces z,w in the set of
    // the same name.
    const auto over = ParseHotSpotFile("[Other]\nHotSpot1=over,o,0\n");
    EXPECT_EQ(HotSpotSetOf(file, over, "Other")->at(1).strText, "over");
}

TEST(HotSpotSets, SaveLoadAndDeleteThroughTheFile)
{
    TempDir dir;
    Wnd = CWndData();
    Wnd.hPaintMutex = CreateMutexHandle();
    // The trailing slash is part of the value.
    Wnd.strUserDir = dir.path().string() + "/";
    CHotSpotList list;
    list.strSet = "Main";
    list.defs.resize(2);
    list.defs[0].Parse("PF1,<Pf1>,0");
    list.defs[1].Parse("PF1=Help,<Pf1>,0");
    ASSERT_TRUE(list.Save());
    list.strSet = "MAIN";
    ASSERT_TRUE(list.Save());
    CHotSpotList read;
    ASSERT_TRUE(read.Load("Main"));
    ASSERT_EQ(read.defs.size(), 2u);
    // Saved second but read back first: Load returns the definitions longest first, ready for a
    // scan.
    EXPECT_EQ(read.defs[0].strText, "PF1=Help");
    EXPECT_EQ(*CHotSpotList::SetNames(), (std::vector<std::string>{"Main", "MAIN"}));
    ASSERT_TRUE(CHotSpotList::DeleteSet("MAIN"));
    EXPECT_EQ(*CHotSpotList::SetNames(), (std::vector<std::string>{"Main"}));
    list.strSet = "";
    EXPECT_FALSE(list.Save());
    list.strSet = "a]b";
    EXPECT_FALSE(list.Save());
    EXPECT_FALSE(read.Load("Missing"));
    // A failed Load also drops the two definitions read before, so the list does not keep those of
    // another set.
    EXPECT_TRUE(read.defs.empty());
    // Wnd holds the only copy of the handle, so it has to be closed before Wnd is replaced.
    CloseMutexHandle(Wnd.hPaintMutex);
    Wnd = CWndData();
}

// Rewriting a set, and deleting one, replace the whole file at once: a reader that opened
// the file before sees the old text whole, and no second file is left behind.
TEST(HotSpotSets, SaveAndDeleteReplaceTheFileInOneStep)
{
    TempDir dir;
    Wnd = CWndData();
    Wnd.strUserDir = dir.path().string() + "/";
    const std::string old = "[Main]\r\nHotSpot0=a,b,0\r\nHotSpot1=c,d,0\r\n[Other]\r\nHotSpot0=e,f,0\r\n";
    const std::string path = dir.Write("HotSpots.hot", old);
    const auto readAll = [](std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); };
    CHotSpotList list;
    list.strSet = "Main";
    list.defs.resize(1);
    list.defs[0].Parse("x,y,0");
    // Opened before the save and read after it. If the file were rewritten in place, this stream
    // would meet the new text or a cut one; a replaced file leaves it the old one.
    std::ifstream beforeSave(path, std::ios::binary);
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(readAll(beforeSave), old);
    const std::string saved = "[Main]\r\nHotSpot0=x,y,0\r\n[Other]\r\nHotSpot0=e,f,0\r\n";
    // The rewritten set keeps its place in front of Other, whose lines are carried over unchanged.
    EXPECT_EQ(dir.Read("HotSpots.hot"), saved);
    std::ifstream beforeDelete(path, std::ios::binary);
    ASSERT_TRUE(CHotSpotList::DeleteSet("Main"));
    EXPECT_EQ(readAll(beforeDelete), saved);
    EXPECT_EQ(dir.Read("HotSpots.hot"), "[Other]\r\nHotSpot0=e,f,0\r\n");
    // Counts the entries of the directory: a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    Wnd = CWndData();
}

} // namespace

namespace {

TEST(HotSpotCandidate, WordOrOneRowSelectionUnderTheClick)
{
    Wnd = CWndData();
    ASSERT_TRUE(PS.Resize(2, 12));
    PS.Clear(false);
    const std::string chars = "PF3=Exit GO XYZ SECRET  ";
    for (std::size_t i = 0; i < chars.size(); ++i)
        PS.m_pChars[i] = static_cast<std::uint8_t>(chars[i]);
    // Replaces the blank behind GO with a null at the end of row 0, so the word must stop at a
    // null as well as at a blank.
    PS.m_pChars[11] = 0;
    CellAttr fa = CPresentationSpace::DefaultAttr();
    CPresentationSpace::FieldAttributeToAttr(fa, 0x2C); // protected non-display: SECRET
    fa.nAttr |= ATTR_FIELD;
    // The attribute takes the cell between XYZ and SECRET, so 16 to 22 are non-display while XYZ
    // stays visible.
    PS.m_pAttrs[15] = fa;
    CellAttr shown = CPresentationSpace::DefaultAttr();
    CPresentationSpace::FieldAttributeToAttr(shown, 0x20); // governs the cells from 0 on
    shown.nAttr |= ATTR_FIELD;
    // 23 is the last cell, so its field starts again at 0 and reaches to 14.
    PS.m_pAttrs[23] = shown;
    PS.m_bFormatted = true;
    PS.UpdateFlags();

    // Left, top, right and bottom, counted from 0 with both ends included: columns 2 to 9 of row 0
    // are the eight characters "3=Exit G".
    const CellRange oneRow{2, 0, 9, 0}, twoRows{2, 0, 9, 1};
    // The flag in expected is true when the text comes from the selection. A selection counts only
    // if it lies in one row and contains the clicked cell; otherwise the word under the click is
    // used.
    const struct {
        std::optional<CellRange> selection;
        std::uint32_t address;
        std::optional<HotSpotCandidate> expected;
    } cases[] = {
        {std::nullopt, 5, HotSpotCandidate{"PF3=Exit", false}},
        {std::nullopt, 0, HotSpotCandidate{"PF3=Exit", false}},
        {std::nullopt, 10, HotSpotCandidate{"GO", false}}, // the null behind it ends the word
        {std::nullopt, 8, std::nullopt},                   // a blank
        {std::nullopt, 11, std::nullopt},                  // a null
        {std::nullopt, 13, HotSpotCandidate{"XYZ", false}}, // the row end ends the word
        {std::nullopt, 17, std::nullopt},                  // non-display
        {std::nullopt, 15, std::nullopt},                  // the field attribute
        {std::nullopt, 24, std::nullopt},                  // beyond the screen
        {oneRow, 4, HotSpotCandidate{"3=Exit G", true}},
        {oneRow, 11, std::nullopt},                         // outside the selection: a null
        {twoRows, 4, HotSpotCandidate{"PF3=Exit", false}}, // two rows are no candidate
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotSpotCandidateAt(PS, c.selection, c.address), c.expected) << c.address;

    // A whole word asks for blanks on both sides, so it will not match inside a longer one. A
    // marked text may start or end inside a word, as "3=Exit G" does, so it makes no such demand.
    // The action stays empty for the caller to fill in.
    const CHotSpotDef word = HotSpotFromCandidate({"GO", false});
    EXPECT_TRUE(word.bMatchCase && word.bBlankBefore && word.bBlankAfter && !word.bListedOnly);
    EXPECT_EQ(word.nKind, kHotSpotKeys);
    EXPECT_TRUE(word.strAction.empty());
    const CHotSpotDef marked = HotSpotFromCandidate({"GO", true});
    EXPECT_TRUE(marked.bMatchCase && !marked.bBlankBefore && !marked.bBlankAfter);
    // The check for an existing text ignores case even though this definition matches case, and it
    // compares whole texts, so "GO!" is not found.
    EXPECT_TRUE(HasHotSpotText({word}, "go"));
    EXPECT_FALSE(HasHotSpotText({word}, "GO!"));
}

} // namespace
