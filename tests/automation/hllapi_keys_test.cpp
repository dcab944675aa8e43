/*
 * Tests both directions of mnemonic conversion: client text into key strokes, and intercepted keys
 * or characters into the text a client reads. The tests walk tables, and Show turns strokes back
 * into text for comparison. The escape character is an argument of each call, so '@' and '#' are
 * covered without shared state. Empty intercept text means that the key or character yields
 * nothing, while nullptr marks client text that is refused.
 */
#include "automation/hllapi_keys.h"

#include <gtest/gtest.h>

namespace {

// Strokes written as text: keys as <Name>, characters as themselves.
std::string Show(const std::vector<KeyStroke>& strokes)
{
    // A stroke with a key is written as that key's name and one without as its character, so the
    // Enter key and the typed text <Enter> look the same here.
    std::string s;
    for (const KeyStroke& k : strokes)
        s += k.key ? std::string("<") + k.key->name + ">" : std::string(1, static_cast<char>(k.ch));
    return s;
}

struct SendKeyCase {
    const char* text;
    char escape;
    const char* strokes; // nullptr: refused
};

TEST(HllapiSendKey, ConvertsMnemonicsAndKeepsPlainText)
{
    const SendKeyCase cases[] = {
        {"Hello@E", '@', "Hello<Enter>"},
        {"Hello#E", '#', "Hello<Enter>"},
        {"a##b", '#', "a#b"},
        {"@@", '@', "@"},
        {"@3@a@o", '@', "<Pf3><Pf10><Pf24>"},
        {"@x@y@z", '@', "<Pa1><Pa2><Pa3>"},
        {"@A@Q@A@H@A@F", '@', "<Attn><SysReq><EraseInput>"},
        {"@A@t@A@T@A@J", '@', "<Print><Print><CursorSelect>"},
        {"@S@x@S@y", '@', "<Dup><FieldMark>"},
        {"@0@<@B@C@D@F@I@L@N@R@T@U@V@Z", '@', "<Home><BackSpace><BackTab><Clear><Delete><EraseEOF><Insert><Left><NewLine><Reset><Tab><Up><Down><Right>"},
        {"<Enter>", '@', "<Enter>"}, // plain text: typed as its seven characters
        {"", '@', ""},
        {"@A", '@', nullptr},   // a prefix without its code
        {"@S@P", '@', nullptr}, // four characters, not in the table
        {"@X@1", '@', nullptr},
        {"@e", '#', "@e"},     // the at sign is plain text under another escape
        {"@", '@', nullptr},
        {"ab@?", '@', nullptr},
    };
    for (const SendKeyCase& c : cases) {
        auto strokes = HllapiSendKey(c.text, c.escape);
        // A refusal covers the whole text: ab@? gives no strokes at all, not even those for a and
        // b.
        if (!c.strokes) {
            EXPECT_FALSE(strokes.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(strokes.has_value()) << c.text;
        // Show cannot tell seven typed characters from the Enter key, so this case counts the
        // strokes and checks that none carries a key.
        if (std::string_view(c.text) == "<Enter>") {
            EXPECT_EQ(strokes->size(), 7u);
            EXPECT_TRUE(std::all_of(strokes->begin(), strokes->end(), [](const KeyStroke& k) { return !k.key; }));
        } else {
            EXPECT_EQ(Show(*strokes), c.strokes) << c.text;
        }
    }
}

TEST(HllapiSendKey, EveryMnemonicNamesAKnownKey)
{
    for (const char* m : {"@A@Q", "@A@J", "@A@t", "@S@x", "@S@y", "@A@F", "@A@H"}) {
        auto strokes = HllapiSendKey(m, '@');
        ASSERT_TRUE(strokes && strokes->size() == 1) << m;
        EXPECT_NE((*strokes)[0].key, nullptr) << m;
    }
}

struct InterceptCase {
    int code;
    bool aidOnly;
    const char* text;
};

TEST(InterceptKeyText, MapsKeyCodesToMnemonics)
{
    // Function keys run on from 0x70: 0x72 is the third and gives 3, 0x79 the tenth and gives a,
    // 0x87 the twenty-fourth and gives o. Tab, 0xC5 and 0xF9 lose their text when aidOnly is set.
    const InterceptCase cases[] = {
        {0x09, false, "M@T"},   {0x09, true, ""},        {0x0C, true, "M@C"},    {0x24, false, "M@0"},
        {0x25, false, "M@L"},   {0x26, false, "M@U"},    {0x27, false, "M@Z"},   {0x28, false, "M@V"},
        {0x2D, false, "M@I"},   {0x2E, false, "M@D"},    {0x70, true, "M@1"},    {0x72, true, "M@3"},
        {0x78, false, "M@9"},   {0x79, false, "M@a"},    {0x87, true, "M@o"},    {0xFD, true, "M@x"},
        {0xC1, true, "M@y"},    {0xC2, true, "M@z"},     {0xC3, true, "M@R"},    {0xC4, false, "M@B"},
        {0xC5, false, "M@N"},   {0xC5, true, ""},        {0xC6, true, "M@A@H"},  {0xF6, true, "M@A@Q"},
        {0xF9, false, "M@F"},   {0xF9, true, ""},        {0x41, false, ""},      {0x0D, false, ""},
    };
    for (const InterceptCase& c : cases)
        EXPECT_EQ(InterceptKeyText(static_cast<std::uint8_t>(c.code), '@', c.aidOnly), c.text) << std::hex << c.code;
    EXPECT_EQ(InterceptKeyText(0xC6, '#', false), "M#A#H");
    EXPECT_EQ(InterceptKeyText(0x72, '#', true), "M#3");
}

TEST(InterceptCharText, MapsCharacters)
{
    // Here code is a character. Plain ones get the prefix A, and the escape character is doubled,
    // the form HllapiSendKey turns back into one. Carriage return gives the Enter mnemonic, though
    // InterceptKeyText gives nothing for 0x0D.
    const InterceptCase cases[] = {
        {'a', false, "Aa"},     {'a', true, ""},       {'@', false, "A@@"},   {'@', true, ""},
        {0x0D, true, "M@E"},    {0x0D, false, "M@E"},  {0x08, false, "M@<"},  {0x0A, false, "M@N"},
        {0x03, false, ""},      {0x09, false, ""},     {0x1B, false, ""},     {0x01, false, ""},
        {0xC3, false, "A\xC3"}, {' ', false, "A "},
    };
    for (const InterceptCase& c : cases)
        EXPECT_EQ(InterceptCharText(static_cast<std::uint8_t>(c.code), '@', c.aidOnly), c.text) << std::hex << c.code;
    EXPECT_EQ(InterceptCharText('#', '#', false), "A##");
    EXPECT_EQ(InterceptCharText('\r', '#', true), "M#E");
}

} // namespace
