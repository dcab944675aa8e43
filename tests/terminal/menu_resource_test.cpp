/*
 * Checks the parsers for the menu and tool bar text formats, first on small inputs and then on the
 * resource files in the source tree. For the shipped files it also follows each number to the
 * command table and the string table, so an entry with no command or no text fails here and not in
 * the running program. The last test covers shortening of status text and the split of a command
 * string into prompt and tool tip.
 */
#include "terminal/commands.h"
#include "terminal/menu_resource.h"
#include "terminal/status_bar.h"

#include "../support/string_table_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string ResourceText(const std::string& name)
{
    // Binary mode hands line ends to the parser as stored. A file that cannot be opened gives an
    // empty string, which the emptiness checks of the shipped resources are there to catch.
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/resources/OrvaneRes/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(MenuResource, ParsesNestedPopups)
{
    // One input mixes a comment line, CR LF and LF, indentation, blank lines, nesting and an empty
    // popup, none of which may disturb the structure.
    const auto menu = ParseMenuResource("# c\r\npopup 1\r\n item 4001 2\r\n separator\r\n popup 3\n  item 4008 4\n end\nend\n\npopup 5\nend\n");
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(menu->size(), 2u);
    const MenuNode& file = (*menu)[0];
    EXPECT_EQ(file.text, 1u);
    // The size is asserted before any indexing, since reading past the end of the vector would be
    // undefined.
    ASSERT_EQ(file.children.size(), 3u);
    EXPECT_EQ(file.children[0].command, 4001u);
    EXPECT_EQ(file.children[1].kind, MenuNode::Kind::Separator);
    ASSERT_EQ(file.children[2].kind, MenuNode::Kind::Popup);
    EXPECT_EQ(file.children[2].children[0].command, 4008u);
    EXPECT_TRUE((*menu)[1].children.empty());
}

TEST(MenuResource, RefusesMalformedText)
{
    // Each text is wrong in one way, and one wrong line refuses the whole menu; no partial result
    // is returned.
    const char* bad[] = {
        "popup 1\nitem 4001 2\n",        // not closed
        "end\n",                          // nothing open
        "item 4001 2\n",                  // item outside a popup
        "popup 1\nitem 4001\nend\n",      // no text id
        "popup 1\nitem x 2\nend\n",       // not a number
        "popup 1\nitem 4001 2 3\nend\n",  // trailing word
        "popup 1\nitem -4 2\nend\n",
        "popup\nend\n",
        "popup 1\nseparator x\nend\n",
        "menu 1\nend\n",
    };
    for (const char* text : bad)
        EXPECT_FALSE(ParseMenuResource(text).has_value()) << text;
    EXPECT_FALSE(ParseToolBarResource("button 4304\n").has_value());
    EXPECT_FALSE(ParseToolBarResource("knob 4304 x\n").has_value());
    const auto bar = ParseToolBarResource("button 4304 connect\nseparator\n");
    ASSERT_TRUE(bar.has_value());
    ASSERT_EQ(bar->size(), 2u);
    EXPECT_EQ((*bar)[0].icon, "connect");
    // A separator is a button entry with command 0, which is what callers test for.
    EXPECT_EQ((*bar)[1].command, 0u);
}

// Walks a menu recursively and reports every bad entry, because its checks do not stop at the
// first failure. The where text names the file in each message.
void CheckItems(const std::vector<MenuNode>& nodes, const std::string& where)
{
    for (const MenuNode& n : nodes) {
        if (n.kind == MenuNode::Kind::Separator)
            continue;
        EXPECT_TRUE(LoadResString(n.text).has_value()) << where << ": text " << n.text;
        if (n.kind == MenuNode::Kind::Popup) {
            CheckItems(n.children, where);
            // A popup has a text but no command of its own, so the two command checks below do not
            // apply to it.
            continue;
        }
        EXPECT_NE(FindCommand(n.command), nullptr) << where << ": command " << n.command;
        // The command id is also the id of its string, so an item needs two texts: its label and
        // its prompt.
        EXPECT_TRUE(LoadResString(n.command).has_value()) << where << ": prompt of " << n.command;
    }
}

TEST(MenuResource, ShippedMenusAndToolBarsNameKnownCommandsWithTexts)
{
    // Has to come first: the text lookups below depend on the loaded table, and without it every
    // entry would be reported.
    ASSERT_TRUE(LoadSourceStringTable());
    for (const char* name : {"menus/127.menu", "menus/102.menu"}) {
        const auto menu = ParseMenuResource(ResourceText(name));
        ASSERT_TRUE(menu.has_value()) << name;
        EXPECT_FALSE(menu->empty()) << name;
        CheckItems(*menu, name);
    }
    for (const char* name : {"toolbars/127.bar", "toolbars/140.bar"}) {
        const auto bar = ParseToolBarResource(ResourceText(name));
        ASSERT_TRUE(bar.has_value()) << name;
        ASSERT_FALSE(bar->empty()) << name;
        EXPECT_EQ((*bar)[0].command, unsigned(ID_CONNECT_BUTTON)) << name;
        for (const ToolBarButton& b : *bar) {
            if (b.command == 0)
                continue;
            EXPECT_NE(FindCommand(b.command), nullptr) << name << ": " << b.command;
            const auto prompt = LoadResString(b.command);
            // Must be an ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(prompt.has_value()) << name << ": " << b.command;
            EXPECT_FALSE(ToolTipOfCommandString(*prompt).empty()) << name << ": " << b.command;
        }
    }
}

TEST(StatusText, ShortenedToFitThePane)
{
    // A fixed-width measure in place of a real font keeps the expected cuts computable.
    const auto width = [](const std::string& s) { return int(s.size()) * 7; }; // 7 pixels a character
    struct Case {
        const char* text;
        int pane;
        const char* shown;
    };
    // In 88 pixels, 9 letters and the dots take 84, while one more letter would need 91. The dots
    // are the shortest form and are shown even when they do not fit: 21 pixels in a pane of 10.
    const Case cases[] = {
        {"Connected to host", 200, "Connected to host"}, // fits
        {"Connected to host", 88, "Connected..."},        // 12 characters fit 84 pixels
        {"Connected to host", 10, "..."},
        {"abc", 1, "abc"},                                // three characters are never shortened
        {"abcd", 1, "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitStatusText(c.text, c.pane, width), c.shown) << c.text << " in " << c.pane;
    EXPECT_EQ(PromptOfCommandString("Connect to the host\nConnect"), "Connect to the host");
    EXPECT_EQ(ToolTipOfCommandString("Connect to the host\nConnect"), "Connect");
    // Without a line break the whole string is the prompt and the tool tip is empty.
    EXPECT_EQ(PromptOfCommandString("No tip"), "No tip");
    EXPECT_EQ(ToolTipOfCommandString("No tip"), "");
}

} // namespace
