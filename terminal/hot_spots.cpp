/*
 * Turns texts found on the terminal screen into clickable buttons and keeps their definitions in
 * the sections of "HotSpots.hot". A load parses the user file and the optional override file,
 * merges one named set and sorts it longest text first. A scan copies the presentation space into
 * a padded string under the paint lock, searches that copy for each definition and keeps the
 * rectangles that HitTest looks up. Saving and deleting read the file again, change one section
 * and replace the whole file. An empty definition list yields no buttons.
 */
#include "terminal/hot_spots.h"

#include "core/helpers.h"
#include "core/message_box.h"
#include "core/wnd_data.h"
#include "platform/file_io.h"
#include "platform/mutex.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr unsigned IDS_HOT_SPOT_FILE_FAILED = 61281;
// Bit numbers within the third field of a line; the bits below kCaseBit hold the kind.
constexpr int kCaseBit = 12, kBeforeBit = 13, kAfterBit = 14, kListedBit = 15;
constexpr std::uint8_t kBlank = ' ';

// Splits at commas; a backslash makes the next character literal.
std::vector<std::string> SplitEscaped(std::string_view line)
{
    // Starts with one empty field, so even an empty line gives Parse a first field to read.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as a character. For
        // example, "a\,b,c" splits into "a,b" and "c".
        if (line[i] == '\\' && i + 1 < line.size())
            fields.back() += line[++i];
        else if (line[i] == ',')
            fields.emplace_back();
        else
            fields.back() += line[i];
    }
    return fields;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Blanks are escaped as well because ParseHotSpotFile trims each value: a text that starts
        // with a blank is written with a backslash in front, which stops the trimming there.
        if (c == ',' || c == '\\' || c == ' ')
            out += '\\';
        out += c;
    }
    return out;
}

int Number(const std::string& field) { return std::atoi(field.c_str()); }

constexpr std::array<std::uint8_t, 256> MakeUpperTable()
{
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        // In ISO 8859-1 the lower-case letters lie 0x20 above their capitals. 0xF7 is the division
        // sign, not a letter, and 0xDF and 0xFF have no capital in this code page, so all three
        // map to themselves.
        const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
        t[c] = static_cast<std::uint8_t>(lower ? c - 0x20 : c);
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kUpper = MakeUpperTable();

std::string Trimmed(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    // A character other than blank or tab exists at this point, so the second search always
    // succeeds and the length is at least 1.
    return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

// The pointer goes into the vector and is valid only until sections are added or removed.
HotSpotFileSection* FindSection(std::vector<HotSpotFileSection>& file, std::string_view name)
{
    for (auto& s : file)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Accepts a null section, which lets HotSpotSetOf ask both files without checking which of them
// has the set. With duplicate keys the first one counts.
const std::string* FindEntry(const HotSpotFileSection* s, const std::string& key)
{
    if (s)
        for (const auto& [k, v] : s->entries)
            if (k == key)
                return &v;
    return nullptr;
}

std::string OverridePath() { return JoinPath(Wnd.strOverrideDir, "HotSpots.hot"); }

// An empty optional means the file could not be read; a readable file without sections gives an
// empty vector instead.
std::optional<std::vector<HotSpotFileSection>> ReadHotSpotFile(const std::string& path)
{
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text)
        return std::nullopt;
    return ParseHotSpotFile(*text);
}

// The user file (empty when it does not exist yet) and the override file.
bool ReadBoth(std::vector<HotSpotFileSection>& file, std::vector<HotSpotFileSection>& override)
{
    const std::string path = HotSpotFilePath();
    // A failed read is an error only when the file exists. Reporting that case keeps RewriteSet
    // from replacing a file whose sets it could not load, while a missing file simply counts as
    // empty.
    if (auto f = ReadHotSpotFile(path))
        file = std::move(*f);
    else if (::access(path.c_str(), F_OK) == 0)
        return false;
    // The override file is optional: when it cannot be read, the user file is used alone.
    if (Wnd.bOverrideDirGiven)
        if (auto o = ReadHotSpotFile(OverridePath()))
            override = std::move(*o);
    return true;
}

// Shared by Save and DeleteSet; null `defs` removes the set. The file is read afresh, so the other
// sets are written back as they stand on disk now. Only the user file is written, never the
// override file.
bool RewriteSet(const std::string& name, const std::vector<CHotSpotDef>* defs)
{
    if (!IsValidHotSpotSetName(name))
        return false;
    std::vector<HotSpotFileSection> file, override;
    if (!ReadBoth(file, override))
        return false;
    PutHotSpotSet(file, name, defs);
    return ReplaceFileContents(HotSpotFilePath(), FormatHotSpotFile(file));
}

} // namespace

// Resets every member first, so a short line leaves defaults and no positions of an earlier parse.
// Fields after the text may be missing.
void CHotSpotDef::Parse(std::string_view line)
{
    *this = CHotSpotDef();
    std::vector<std::string> f = SplitEscaped(line);
    strText = f[0];
    if (f.size() > 1)
        strAction = f[1];
    if (f.size() > 2) {
        // For example, 28673 is 0x7001: kind 1 (macro) with match case, blank before and blank
        // after set, and listed-only clear.
        const int flags = Number(f[2]);
        const int kind = flags & 0xFFF;
        // A kind other than macro or open falls back to key strokes.
        nKind = kind == kHotSpotMacro || kind == kHotSpotOpen ? kind : kHotSpotKeys;
        bMatchCase = flags >> kCaseBit & 1;
        bBlankBefore = flags >> kBeforeBit & 1;
        bBlankAfter = flags >> kAfterBit & 1;
        bListedOnly = flags >> kListedBit & 1;
    }
    // Takes only complete pairs, column first; a single number left at the end is ignored.
    for (std::size_t i = 3; i + 1 < f.size(); i += 2)
        positions.push_back({Number(f[i]), Number(f[i + 1])});
}

std::string CHotSpotDef::Format() const
{
    // Shifts bind tighter than |, so each flag moves to its own bit before they are joined. The
    // layout must stay the mirror of Parse.
    const int flags = nKind | bMatchCase << kCaseBit | bBlankBefore << kBeforeBit | bBlankAfter << kAfterBit |
                      bListedOnly << kListedBit;
    std::string line = Escaped(strText) + "," + Escaped(strAction) + "," + std::to_string(flags);
    for (const HotSpotPosition& p : positions)
        line += "," + std::to_string(p.column) + "," + std::to_string(p.row);
    return line;
}

std::uint8_t HotSpotUpper(std::uint8_t ch) { return kUpper[ch]; }

bool SameHotSpotText(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from
    // `b` as `a` has. The casts keep bytes from 0x80 up from becoming negative indexes.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return kUpper[static_cast<std::uint8_t>(x)] == kUpper[static_cast<std::uint8_t>(y)];
           });
}

bool HasHotSpotText(const std::vector<CHotSpotDef>& defs, std::string_view text)
{
    return std::any_of(defs.begin(), defs.end(), [text](const CHotSpotDef& d) { return SameHotSpotText(d.strText, text); });
}

std::optional<HotSpotCandidate> HotSpotCandidateAt(const CPresentationSpace& ps, std::optional<CellRange> selection,
                                                   std::uint32_t address)
{
    const std::uint32_t cols = ps.m_nCols;
    if (cols == 0 || address >= ps.m_nRows * cols)
        return std::nullopt;
    // Both count from 0 here: with 80 columns, address 165 is row 2, column 5.
    const std::uint32_t row = address / cols, column = address % cols;
    // Only a selection within a single row qualifies, and its left and right columns both belong
    // to it. It takes precedence over the word, even when the cell itself is blank.
    if (selection && selection->top == selection->bottom && selection->top == row && column >= selection->left &&
        column <= selection->right) {
        std::string text = SelectionText(ps, *selection, kLayoutClipboard);
        text.resize(text.size() >= 2 ? text.size() - 2 : 0); // the row's CR LF
        return HotSpotCandidate{text, true};
    }
    // A cell that can be part of a word. The callers below check for the row edge first, so it is
    // never asked about a cell outside the screen.
    auto wordChar = [&ps](std::uint32_t a) {
        const std::uint8_t ch = ps.m_pChars[a];
        return ch != 0 && ch != kBlank && !ps.IsFieldAttribute(a) && ps.IsDisplay(a);
    };
    if (!wordChar(address))
        return std::nullopt;
    // Grows the word in both directions from the cell. The modulo tests stop at the first and last
    // column, so a word never continues on the neighbouring row, and address 0 is never
    // decremented.
    std::uint32_t first = address, last = address;
    while (first % cols != 0 && wordChar(first - 1))
        --first;
    while ((last + 1) % cols != 0 && wordChar(last + 1))
        ++last;
    std::string text;
    for (std::uint32_t a = first; a <= last; ++a)
        text += static_cast<char>(ps.m_pChars[a]);
    return HotSpotCandidate{text, false};
}

CHotSpotDef HotSpotFromCandidate(const HotSpotCandidate& candidate)
{
    CHotSpotDef def;
    def.strText = candidate.text;
    def.bMatchCase = true;
    // A word ends at a row edge or at a cell that the search text shows as blank, so blanks can be
    // required on both sides. A selection may start or stop inside a word, so it requires none.
    def.bBlankBefore = def.bBlankAfter = !candidate.fromSelection;
    return def;
}

std::string HotSpotScreenText(const CPresentationSpace& ps)
{
    const std::uint32_t rows = ps.m_nRows, cols = ps.m_nCols;
    // Everything starts blank and only visible characters are copied in. For 24 x 80 the length is
    // 1 + 24 * 81 = 1945; the extra blanks let a pattern with a blank before or after match at the
    // row edges.
    std::string text(1 + static_cast<std::size_t>(rows) * (cols + 1), static_cast<char>(kBlank));
    // One pass keeps the field attribute that governs each cell.
    std::uint32_t fa = 0;
    // A 3270 field can wrap from the last cell to the first, so the pass begins with the attribute
    // that governs the end of the screen. An unformatted screen has none, and 0 hides nothing.
    const bool formatted = ps.m_bFormatted && ps.FindFieldAttribute(ps.m_nSize - 1, fa);
    std::uint32_t governing = formatted ? ps.m_pAttrs[fa].nAttr : 0;
    for (std::uint32_t a = 0; a < rows * cols; ++a) {
        const CellAttr& attr = ps.m_pAttrs[a];
        // The attribute governs the cells after it; its own cell stays blank.
        if (attr.nAttr & ATTR_FIELD) {
            governing = attr.nAttr;
            continue;
        }
        const std::uint8_t ch = ps.m_pChars[a];
        if (ch == 0 || (governing & (ATTR_NONDISPLAY | ATTR_MDT)))
            continue;
        // Skips the leading blank and one separator for each earlier row: with 80 columns, cell 0
        // goes to index 1 and cell 80 to index 82, with the separator at 81.
        text[1 + (a / cols) * (cols + 1) + a % cols] = static_cast<char>(ch);
    }
    return text;
}

namespace {

// Sunday's quick search: the shift is taken from the character behind the window. The
// pattern and its shift table are built once and serve every search of one scan; with
// case folding both sides are compared, and the shift looked up, folded.
class CPatternSearch {
public:
    CPatternSearch(std::string_view pattern, bool foldCase) : m_bFold(foldCase)
    {
        const std::size_t m = pattern.size();
        m_pattern.reserve(m);
        for (char c : pattern)
            m_pattern.push_back(static_cast<char>(Fold(c)));
        // A character that is not in the pattern moves the window completely past it. Later
        // positions overwrite earlier ones, so the rightmost occurrence decides: "PA1" gives P 3,
        // A 2, 1 1 and all others 4.
        m_shift.fill(m + 1);
        for (std::size_t i = 0; i < m; ++i)
            m_shift[static_cast<std::uint8_t>(m_pattern[i])] = m - i;
    }

    std::size_t Find(std::string_view text, std::size_t from) const
    {
        const std::size_t m = m_pattern.size(), n = text.size();
        // An empty pattern finds nothing rather than matching everywhere.
        if (m == 0 || n < m)
            return std::string_view::npos;
        for (std::size_t s = from; s + m <= n;) {
            std::size_t i = 0;
            while (i < m && Fold(text[s + i]) == static_cast<std::uint8_t>(m_pattern[i]))
                ++i;
            if (i == m)
                return s;
            // No character lies behind the window, so there is nothing to shift by and no room for
            // another match.
            if (s + m >= n)
                break;
            // In "xxxPA1" the window at 0 fails, the character behind it is P with shift 3, and
            // the next window at 3 matches.
            s += m_shift[Fold(text[s + m])];
        }
        return std::string_view::npos;
    }

private:
    std::uint8_t Fold(char c) const
    {
        const auto b = static_cast<std::uint8_t>(c);
        return m_bFold ? kUpper[b] : b;
    }

    bool m_bFold;
    std::string m_pattern; // folded when m_bFold
    std::array<std::size_t, 256> m_shift;
};

} // namespace

std::size_t FindHotSpotPattern(std::string_view text, std::string_view pattern, std::size_t from, bool foldCase)
{
    // Builds the shift table for this one call; ScanHotSpots keeps its own search object to reuse
    // the table.
    return CPatternSearch(pattern, foldCase).Find(text, from);
}

std::vector<CHotSpotButton> ScanHotSpots(std::string_view screen, std::uint32_t cols,
                                         const std::vector<CHotSpotDef>& defs, int cellWidth, int cellHeight)
{
    std::vector<CHotSpotButton> buttons;
    // Length of a row in the text from HotSpotScreenText, including its separator blank; `cols`
    // must be the value that text was built with.
    const std::size_t line = cols + 1;
    for (const CHotSpotDef& def : defs) {
        if (def.strText.empty())
            continue;
        const std::string pattern =
            (def.bBlankBefore ? " " : "") + def.strText + (def.bBlankAfter ? " " : "");
        const std::size_t length = def.strText.size();
        const CPatternSearch search(pattern, !def.bMatchCase);
        for (std::size_t at = search.Find(screen, 0); at != std::string_view::npos;) {
            // Position of the text itself, without the required blank in front, so that the button
            // covers only the text.
            const std::size_t first = at + (def.bBlankBefore ? 1 : 0);
            const std::size_t next = at + pattern.size();
            // The leading blank of the screen text makes the column count from 1, while the row
            // counts from 0; column 0 is a separator. Index 82 with 80 columns gives row 1, column
            // 1.
            const std::size_t row = first / line, column = first % line;
            const bool oneRow = column >= 1 && column + length - 1 <= cols;
            const HotSpotPosition where{static_cast<int>(column), static_cast<int>(row + 1)};
            const bool listed = !def.bListedOnly ||
                                std::find(def.positions.begin(), def.positions.end(), where) != def.positions.end();
            // A text with a blank inside can match across the separator between two rows. The
            // search then advances by one character only, as a valid match may begin within the
            // rejected one.
            if (!oneRow) {
                at = search.Find(screen, at + 1);
                continue;
            }
            // With cells of 9 x 16, a text of 3 characters at column 5 of row index 2 gets left
            // 37, top 32, right 64 and bottom 48.
            const int left = static_cast<int>(column - 1) * cellWidth + 1, top = static_cast<int>(row) * cellHeight;
            const HotSpotRect r{left, top, left + static_cast<int>(length) * cellWidth, top + cellHeight};
            // Earlier definitions keep their place. With longer texts first, "PF10" claims its
            // cells before "F1" can match inside it.
            const bool free = std::none_of(buttons.begin(), buttons.end(),
                                           [&](const CHotSpotButton& b) { return b.rect.Overlaps(r); });
            if (listed && free) {
                CHotSpotButton b;
                b.strAction = def.strAction;
                b.rect = r;
                // Taken from the screen, not from the definition, so it has the case shown there.
                b.strText = std::string(screen.substr(first, length));
                b.nKind = def.nKind;
                buttons.push_back(std::move(b));
            }
            at = search.Find(screen, next);
        }
    }
    return buttons;
}

void SortHotSpotsByLength(std::vector<CHotSpotDef>& defs)
{
    std::erase_if(defs, [](const CHotSpotDef& d) { return d.strText.empty(); });
    // The order decides which definition wins an overlap in ScanHotSpots; the stable sort lets
    // file order decide among texts of equal length.
    std::stable_sort(defs.begin(), defs.end(),
                     [](const CHotSpotDef& a, const CHotSpotDef& b) { return a.strText.size() > b.strText.size(); });
}

bool IsValidHotSpotSetName(std::string_view name)
{
    // A "]" would end the section header early and a line break would split it, so such a name
    // could not be read back.
    return !name.empty() && name.find_first_of("]\r\n") == std::string_view::npos;
}

std::vector<HotSpotFileSection> ParseHotSpotFile(std::string_view text)
{
    std::vector<HotSpotFileSection> sections;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Accepts both LF and CR LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string trimmed = Trimmed(line);
        // The first "]" closes the name and the rest of the line is ignored.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string::npos) {
            sections.push_back({trimmed.substr(1, trimmed.find(']') - 1), {}});
            continue;
        }
        // Splits at the first "=" only, so "HotSpot5=1=,<PF1>,0" keeps the value "1=,<PF1>,0".
        // Entries before the first header and lines that start with ";" are skipped.
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos || sections.empty() || trimmed[0] == ';')
            continue;
        sections.back().entries.emplace_back(Trimmed(std::string_view(trimmed).substr(0, eq)),
                                             Trimmed(std::string_view(trimmed).substr(eq + 1)));
    }
    return sections;
}

std::string FormatHotSpotFile(const std::vector<HotSpotFileSection>& sections)
{
    std::string out;
    for (const HotSpotFileSection& s : sections) {
        out += "[" + s.name + "]\r\n";
        for (const auto& [k, v] : s.entries)
            out += k + "=" + v + "\r\n";
    }
    return out;
}

std::optional<std::vector<CHotSpotDef>> HotSpotSetOf(const std::vector<HotSpotFileSection>& file,
                                                     const std::vector<HotSpotFileSection>& override,
                                                     std::string_view name)
{
    auto find = [name](const std::vector<HotSpotFileSection>& f) -> const HotSpotFileSection* {
        for (const auto& s : f)
            if (s.name == name)
                return &s;
        return nullptr;
    };
    const HotSpotFileSection* own = find(file);
    const HotSpotFileSection* over = find(override);
    if (!own && !over)
        return std::nullopt;
    std::vector<CHotSpotDef> defs;
    // Merges key by key, not set by set. If the user file has HotSpot0 and HotSpot1 and the
    // override has HotSpot1 and HotSpot2, the result is the user's 0 followed by the override's 1
    // and 2.
    for (int i = 0;; ++i) {
        const std::string key = "HotSpot" + std::to_string(i);
        const std::string* value = FindEntry(over, key);
        if (!value)
            value = FindEntry(own, key);
        if (!value)
            break;
        defs.emplace_back().Parse(*value);
    }
    return defs;
}

void PutHotSpotSet(std::vector<HotSpotFileSection>& file, std::string_view name, const std::vector<CHotSpotDef>* defs)
{
    HotSpotFileSection* s = FindSection(file, name);
    if (!defs) {
        std::erase_if(file, [name](const HotSpotFileSection& f) { return f.name == name; });
        return;
    }
    if (!s)
        s = &file.emplace_back(HotSpotFileSection{std::string(name), {}});
    // Old entries go first, so a shorter set leaves no higher numbers behind. The new keys run
    // from 0 without gaps, because HotSpotSetOf stops at the first missing one.
    s->entries.clear();
    for (std::size_t i = 0; i < defs->size(); ++i)
        s->entries.emplace_back("HotSpot" + std::to_string(i), (*defs)[i].Format());
}

std::string HotSpotFilePath() { return JoinPath(Wnd.strUserDir, "HotSpots.hot"); }

bool CHotSpotList::Load(const std::string& name)
{
    std::vector<HotSpotFileSection> file, override;
    // When the file cannot be read, the list keeps its current set and definitions.
    if (!ReadBoth(file, override)) {
        MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_HOT_SPOT_FILE_FAILED, HotSpotFilePath());
        return false;
    }
    defs.clear();
    auto set = HotSpotSetOf(file, override, name);
    if (!set)
        return false;
    defs = std::move(*set);
    strSet = name;
    SortByLength();
    return true;
}

// Numbers the definitions in their present list order, which after a Load is longest text first.
bool CHotSpotList::Save() const { return RewriteSet(strSet, &defs); }

bool CHotSpotList::DeleteSet(const std::string& name) { return RewriteSet(name, nullptr); }

// An empty optional means the user file exists but could not be read; an empty vector means there
// are no sets. A name found in both files is listed once.
std::optional<std::vector<std::string>> CHotSpotList::SetNames()
{
    std::vector<HotSpotFileSection> file, override;
    if (!ReadBoth(file, override))
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto* f : {&file, &override})
        for (const auto& s : *f)
            if (std::find(names.begin(), names.end(), s.name) == names.end())
                names.push_back(s.name);
    return names;
}

bool CHotSpotList::Scan(int cellWidth, int cellHeight)
{
    // Cleared before the early return, so buttons of an earlier scan cannot be hit once the
    // definitions are gone.
    buttons.clear();
    if (defs.empty())
        return false;
    std::string screen;
    std::uint32_t cols;
    {
        // The lock covers only the copy, and the column count is taken with the text so both
        // describe the same screen. The search then runs without holding up other users of the
        // mutex.
        MutexLock lock(Wnd.hPaintMutex);
        screen = HotSpotScreenText(PS);
        cols = PS.m_nCols;
    }
    buttons = ScanHotSpots(screen, cols, defs, cellWidth, cellHeight);
    return true;
}

// The result points into `buttons` and is valid only until the next Scan or ClearHits.
// ScanHotSpots lets no buttons overlap, so at most one can hold the point.
const CHotSpotButton* CHotSpotList::HitTest(int x, int y) const
{
    for (const CHotSpotButton& b : buttons)
        if (b.rect.Contains(x, y))
            return &b;
    return nullptr;
}

CHotSpotList& HotSpots()
{
    static CHotSpotList list;
    return list;
}

std::vector<std::string> DefaultHotSpotLines()
{
    std::vector<std::string> lines;
    // The texts contain no comma, backslash or blank, so they need no escaping. Flags 0 mean key
    // strokes, any case and no blanks required.
    auto add = [&](const std::string& text, const std::string& key) { lines.push_back(text + ",<" + key + ">,0"); };
    for (int i = 1; i <= 3; ++i)
        add("PA" + std::to_string(i), "PA" + std::to_string(i));
    // Each prefix gives 9 plain, 9 zero-padded and 15 two-digit texts, so "PF1" and "PF01" both
    // send PF1. The total is 3 + 2 * 33 + 24 = 93.
    for (const char* prefix : {"PF", "F"}) {
        for (int i = 1; i <= 9; ++i)
            add(prefix + std::to_string(i), "PF" + std::to_string(i));
        for (int i = 1; i <= 9; ++i)
            add(std::string(prefix) + "0" + std::to_string(i), "PF" + std::to_string(i));
        for (int i = 10; i <= 24; ++i)
            add(prefix + std::to_string(i), "PF" + std::to_string(i));
    }
    // Menu texts such as "3=". Once sorted by length, "12=" is searched before "2=", so the longer
    // number gets the button.
    for (int i = 1; i <= 24; ++i)
        add(std::to_string(i) + "=", "PF" + std::to_string(i));
    return lines;
}
