/*
 * Checks the lookup from key names to key actions and the way key function codes lead to policy
 * values. The name tests call FindKeyName and compare the action pointer of the entry it returns,
 * or read KeyNameTable by index to pin its order. The policy test feeds KeyPolicyCode into
 * PolicyValueName, so a slip in either one shows as a wrong name.
 */
#include "core/policy.h"
#include "terminal/key_actions.h"
#include "terminal/key_function_codes.h"
#include "terminal/key_names.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyNames, NamesAreFoundWithoutRegardToCase)
{
    struct Case {
        const char* name;
        void (*action)();
    } cases[] = {
        {"Enter", Kbd_Enter}, {"ENTER", Kbd_Enter}, {"pf3", Kbd_PF3}, {"PF24", Kbd_PF24},
        {"Pa1", Kbd_PA1}, {"attn", Kbd_Attention}, {"EraseEOF", Kbd_EraseEOF}, {"backtab", Kbd_BackTab},
        {"Tab", Kbd_Tab}, {"SysReq", Kbd_SysReq}, {"Clear", Kbd_Clear}, {"Reset", Kbd_Reset},
    };
    for (const Case& c : cases) {
        const KeyNameEntry* e = FindKeyName(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->action, c.action) << c.name;
    }
}

TEST(KeyNames, KnownNamesWithoutActionAndUnknownNames)
{
    // These names do have entries, but with a null action, so a found entry alone does not mean
    // there is something to call.
    for (const char* name : {"CapsLock", "Dup", "FieldMark", "EraseInput", "Print", "Left2"}) {
        const KeyNameEntry* e = FindKeyName(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->action, nullptr) << name;
    }
    for (const char* name : {"", "Pf25", "Pf", "Enter ", "Ent"})
        EXPECT_EQ(FindKeyName(name), nullptr) << name;
}

TEST(KeyNames, TableOrderEndsWithTheFunctionKeys)
{
    EXPECT_STREQ(KeyNameTable[0].name, "Attn");
    // Indexes 26 and 27 mark the seam before the function keys; a name inserted ahead of it shifts
    // both.
    EXPECT_STREQ(KeyNameTable[26].name, "Tab");
    EXPECT_STREQ(KeyNameTable[27].name, "Pa1");
    EXPECT_STREQ(KeyNameTable[kKeyNameCount - 1].name, "Pf24");
    for (const KeyNameEntry& e : KeyNameTable)
        EXPECT_NE(e.name, nullptr);
}

TEST(KeyPolicies, PfAndPaKeysAskTheirOwnSwitch)
{
    // Codes count on from KFC_PF1, so KFC_PF1 + 9 is PF10.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {KFC_PF1, "PF1KeyDisable"},   {KFC_PF1 + 9, "PF10KeyDisable"}, {KFC_PF1 + 12, "PF13KeyDisable"},
        {KFC_PF24, "PF24KeyDisable"}, {KFC_PA1, "PA1KeyDisable"},      {KFC_PA2, "PA2KeyDisable"},
        {KFC_PA3, "PA3KeyDisable"},
    };
    for (auto [code, name] : cases) {
        const char* got = PolicyValueName(KeyPolicyCode(code));
        ASSERT_NE(got, nullptr) << name;
        EXPECT_STREQ(got, name);
    }
    // Code 0 stands for a key without a switch of its own.
    for (std::uint8_t code : {KFC_TAB, KFC_CLEAR, KFC_RESET, KFC_SYSREQ, KFC_ATTN, KFC_ERASE_EOF})
        EXPECT_EQ(KeyPolicyCode(code), 0) << int(code);
}

} // namespace
