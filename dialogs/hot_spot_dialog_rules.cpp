/*
 * Supplies the hot-spot dialog with its table cells, name and duplicate checks, enabled controls
 * and key mnemonics. The functions keep no state: the caller passes in the lists and names and
 * acts on the returned verdict. Parsing, text comparison and the rules for a valid set name come
 * from the hot-spot code that this builds on.
 */
#include "dialogs/hot_spot_dialog_rules.h"

#include <algorithm>

namespace {

const char* YesNo(bool b) { return b ? "Y" : "N"; }

} // namespace

std::vector<CHotSpotDef> DefaultHotSpotSet()
{
    std::vector<CHotSpotDef> defs;
    // emplace_back returns the new element, so Parse fills it in place inside the vector.
    for (const std::string& line : DefaultHotSpotLines())
        defs.emplace_back().Parse(line);
    return defs;
}

std::array<std::string, 7> HotSpotRowCells(const CHotSpotDef& def)
{
    static const char* const kinds[] = {"KEY", "MACRO", "APP"};
    // The kind is used as an index into kinds, so a value outside the known range is shown as KEY
    // instead of reading past the array.
    const int kind = def.nKind >= kHotSpotKeys && def.nKind <= kHotSpotOpen ? def.nKind : kHotSpotKeys;
    return {def.strText, kinds[kind], def.strAction, YesNo(def.bMatchCase), YesNo(def.bBlankBefore),
            YesNo(def.bBlankAfter), YesNo(def.bListedOnly)};
}

// The entry at index editing is skipped so that it is not reported as its own duplicate; a
// negative index skips none.
HotSpotDuplicate FindHotSpotDuplicate(const std::vector<CHotSpotDef>& list, std::string_view text, int editing)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (static_cast<int>(i) == editing || !SameHotSpotText(list[i].strText, text))
            continue;
        // An entry that ignores case clashes with every text SameHotSpotText accepts, even one
        // spelled identically. An entry that matches case clashes only with its exact spelling,
        // and otherwise the search goes on.
        if (!list[i].bMatchCase)
            return HotSpotDuplicate::OtherCase;
        if (list[i].strText == text)
            return HotSpotDuplicate::Exact;
    }
    return HotSpotDuplicate::None;
}

bool IsCompleteHotSpot(const CHotSpotDef& def) { return !def.strText.empty() && !def.strAction.empty(); }

bool IsOfferableSetName(std::string_view name) { return !name.empty() && name.front() != ' '; }

SetNameCheck CheckHotSpotSetName(std::string_view name, const std::vector<std::string>& existing,
                                 std::string_view current)
{
    if (!IsOfferableSetName(name) || !IsValidHotSpotSetName(name))
        return SetNameCheck::Invalid;
    // Saving under the current name needs no question, although that name is in the list.
    if (name != current && std::find(existing.begin(), existing.end(), name) != existing.end())
        return SetNameCheck::Replace;
    return SetNameCheck::Accept;
}

std::optional<std::string> SetAfterDelete(const std::vector<std::string>& names, std::size_t deleted)
{
    if (names.size() <= 1 || deleted >= names.size())
        return std::nullopt;
    // The names still include the deleted one. The set before it is chosen, or the second when the
    // first goes: of three, deleting index 2 gives index 1, and deleting 0 also gives 1.
    return names[deleted == 0 ? 1 : deleted - 1];
}

bool HasOwnHotSpotSet(const std::vector<std::string>& names, std::string_view defaultName)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n != defaultName; });
}

HotSpotEnabling HotSpotControls(bool useHotSpots, std::size_t rows, bool setCurrent)
{
    if (!useHotSpots)
        return {};
    // A current set without rows still turns on the last two values, while rows without a current
    // set turn on the second and third.
    return {true, rows > 0, rows > 0 || setCurrent, setCurrent};
}

std::optional<std::string> KeyMenuMnemonic(unsigned command)
{
    // Indexed by the distance from kFirst, so its 28 entries must fill 32780 to 32807 exactly; the
    // order matters and a gap needs a nullptr.
    static const char* const named[] = {"<Attn>",      "<BackSpace>", "<BackTab>",  "<CapsLock>", nullptr,
                                        "<Down>",      "<Clear>",     "<Left>",     "<Left2>",    "<Right>",
                                        "<Right2>",    "<CursorSelect>", "<Up>",    "<Delete>",   "<Dup>",
                                        "<Enter>",     "<EraseEOF>",  "<EraseInput>", "<FieldMark>", "<Home>",
                                        "<Insert>",    "<NewLine>",   "<PenSel>",   "<Print>",    "<Reset>",
                                        "<ShiftOn>",   "<SysReq>",    "<Tab>"};
    constexpr unsigned kFirst = 32780, kFirstPa = 32808, kFirstPf = 32811, kLast = 32834;
    if (command < kFirst || command > kLast)
        return std::nullopt;
    // The ranges are tested from the top down, so each test needs only its lower bound: 32811
    // gives <Pf1>, 32834 gives <Pf24> and 32808 gives <Pa1>.
    if (command >= kFirstPf)
        return "<Pf" + std::to_string(command - kFirstPf + 1) + ">";
    if (command >= kFirstPa)
        return "<Pa" + std::to_string(command - kFirstPa + 1) + ">";
    const char* n = named[command - kFirst];
    // Command 32784 has no mnemonic, and a std::string must not be built from its null pointer.
    return n ? std::optional<std::string>(n) : std::nullopt;
}
