/*
 * Translates between key mnemonics and keys in both directions. HllapiSendKey cuts a client's text
 * into plain characters and mnemonics and fails as a whole on an unknown one. The Intercept
 * functions build the texts queued for a client, with "M" before a mnemonic and "A" before a
 * character. The tables are written with '@', and the escape character in force is put in its
 * place when matching or building, so one set of tables serves every escape.
 */
#include "automation/hllapi_keys.h"

#include "terminal/key_function_codes.h"

#include <array>

namespace {

// Mnemonics as stored with the default escape; "@@" is the escape character itself.
struct Mnemonic {
    const char* code;
    const char* keyName; // nullptr: the escape character
};

constexpr Mnemonic kMnemonics[] = {
    {"@@", nullptr},          {"@A@Q", "Attn"},    {"@<", "BackSpace"},   {"@B", "BackTab"},
    {"@C", "Clear"},          {"@V", "Down"},      {"@L", "Left"},        {"@Z", "Right"},
    {"@A@J", "CursorSelect"}, {"@U", "Up"},        {"@D", "Delete"},      {"@E", "Enter"},
    {"@F", "EraseEOF"},       {"@0", "Home"},      {"@I", "Insert"},      {"@A@t", "Print"},
    {"@A@T", "Print"},        {"@N", "NewLine"},   {"@R", "Reset"},       {"@A@H", "SysReq"},
    {"@T", "Tab"},            {"@x", "Pa1"},       {"@y", "Pa2"},         {"@z", "Pa3"},
    {"@1", "Pf1"},            {"@2", "Pf2"},       {"@3", "Pf3"},         {"@4", "Pf4"},
    {"@5", "Pf5"},            {"@6", "Pf6"},       {"@7", "Pf7"},         {"@8", "Pf8"},
    {"@9", "Pf9"},            {"@a", "Pf10"},      {"@b", "Pf11"},        {"@c", "Pf12"},
    {"@d", "Pf13"},           {"@e", "Pf14"},      {"@f", "Pf15"},        {"@g", "Pf16"},
    {"@h", "Pf17"},           {"@i", "Pf18"},      {"@j", "Pf19"},        {"@k", "Pf20"},
    {"@l", "Pf21"},           {"@m", "Pf22"},      {"@n", "Pf23"},        {"@o", "Pf24"},
    {"@S@x", "Dup"},          {"@S@y", "FieldMark"}, {"@A@F", "EraseInput"},
};
static_assert(std::size(kMnemonics) == 51);

// Length of the mnemonic that starts at `at` (the escape character): 4 for the prefixed
// forms, else 2.
std::size_t MnemonicLength(std::string_view text, std::size_t at, char escape)
{
    // Four characters are needed for a prefixed form, so the bounds test must come before text[at
    // + 2] is read.
    if (at + 3 >= text.size() || text[at + 2] != escape)
        return 2;
    const char prefix = text[at + 1], code = text[at + 3];
    // The code is checked as well as the prefix. In "@@@E" the third character is an escape, but
    // '@' is no prefix, so the text splits into "@@" and "@E".
    const std::string_view codes = prefix == 'A' ? "FHJQTt" : prefix == 'S' ? "Pxy" : prefix == 'X' ? "1" : "";
    return codes.find(code) != std::string_view::npos ? 4 : 2;
}

bool MatchesMnemonic(std::string_view candidate, const Mnemonic& m, char escape)
{
    // The entry without a key name is matched by the escape in force on both places.
    if (!m.keyName)
        return candidate.size() == 2 && candidate[0] == escape && candidate[1] == escape;
    const std::string_view s(m.code);
    if (candidate.size() != s.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Stored at signs stand at index 0 and, in four-character forms, at index 2. With '!' as
        // escape, "@A@Q" matches "!A!Q".
        const char want = (i == 0 || (i == 2 && s.size() == 4)) ? escape : s[i];
        if (candidate[i] != want)
            return false;
    }
    return true;
}

struct KeyDownMnemonic {
    std::uint8_t code;
    const char* mnemonic; // with the default escape
    // False keeps the key out of an AID-only intercept: InterceptKeyText then returns an empty
    // text.
    bool aid;
};

constexpr KeyDownMnemonic kKeyDownMnemonics[] = {
    {KFC_TAB, "@T", false},      {KFC_CLEAR, "@C", true},      {KFC_HOME, "@0", false},
    {KFC_LEFT, "@L", false},     {KFC_UP, "@U", false},        {KFC_RIGHT, "@Z", false},
    {KFC_DOWN, "@V", false},     {KFC_INSERT, "@I", false},    {KFC_DELETE, "@D", false},
    {KFC_PA1, "@x", true},       {KFC_PA2, "@y", true},        {KFC_PA3, "@z", true},
    {KFC_RESET, "@R", true},     {KFC_BACKTAB, "@B", false},   {KFC_NEWLINE, "@N", false},
    {KFC_SYSREQ, "@A@H", true},  {KFC_ATTN, "@A@Q", true},     {KFC_ERASE_EOF, "@F", false},
};

// Indexed by PF number less 1: PF3 gives '3', PF10 gives 'a' and PF24 gives 'o'.
constexpr char kPfCodes[] = "123456789abcdefghijklmno";

// "M" and the mnemonic with the escape character in place of each stored at sign.
std::string KeyText(std::string_view mnemonic, char escape)
{
    std::string text = "M";
    for (char c : mnemonic)
        text += c == kDefaultHllapiEscape ? escape : c;
    return text;
}

} // namespace

std::optional<std::vector<KeyStroke>> HllapiSendKey(std::string_view text, char escape)
{
    std::vector<KeyStroke> strokes;
    strokes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != escape) {
            strokes.push_back(CharStroke(static_cast<std::uint8_t>(text[i++])));
            continue;
        }
        const std::size_t length = MnemonicLength(text, i, escape);
        // A lone escape at the end gives a one-character candidate, which matches no entry and so
        // fails the whole text.
        const std::string_view candidate = text.substr(i, length);
        const Mnemonic* found = nullptr;
        for (const Mnemonic& m : kMnemonics)
            if (MatchesMnemonic(candidate, m, escape)) {
                found = &m;
                break;
            }
        // Strokes collected so far are dropped, so the caller never types part of a text.
        if (!found)
            return std::nullopt;
        if (found->keyName)
            strokes.push_back({FindKeyName(found->keyName), 0});
        else
            strokes.push_back(CharStroke(static_cast<std::uint8_t>(escape)));
        i += length;
    }
    return strokes;
}

std::string InterceptKeyText(std::uint8_t code, char escape, bool aidOnly)
{
    // The subtraction relies on the PF codes being consecutive from KFC_PF1 to KFC_PF24. PF keys
    // pass the AID-only intercept without a test.
    if (code >= KFC_PF1 && code <= KFC_PF24) {
        const char mnemonic[] = {kDefaultHllapiEscape, kPfCodes[code - KFC_PF1], 0};
        return KeyText(mnemonic, escape);
    }
    for (const KeyDownMnemonic& k : kKeyDownMnemonics)
        if (k.code == code)
            return aidOnly && !k.aid ? std::string() : KeyText(k.mnemonic, escape);
    return {};
}

std::string InterceptCharText(std::uint8_t ch, char escape, bool aidOnly)
{
    // Carriage return is the one character that passes an AID-only intercept; it becomes the Enter
    // mnemonic below.
    if (aidOnly && ch != '\r')
        return {};
    // Doubled so that HllapiSendKey reads it back as the character. It is tested before the
    // control characters, so an escape among them is still reported.
    if (ch == static_cast<std::uint8_t>(escape))
        return std::string("A") + escape + escape;
    switch (ch) {
    case 0x03: case 0x09: case 0x1B: return {};
    case '\b': return KeyText("@<", escape);
    case '\n': return KeyText("@N", escape);
    case '\r': return KeyText("@E", escape);
    default: break;
    }
    if (ch < 0x20)
        return {};
    // Any other character follows the "A" unchanged, including codes above 0x7F.
    return std::string("A") + static_cast<char>(ch);
}
