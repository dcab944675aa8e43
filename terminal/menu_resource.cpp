/*
 * Parses the line-based text of menus and tool bars into trees and lists. Both parsers take their
 * lines from Lines, read the first word as the keyword and then require the exact operands. A
 * single bad line rejects the whole resource with nullopt, while a text without entries gives an
 * empty list.
 */
#include "terminal/menu_resource.h"

#include <sstream>

namespace {

bool ReadNumber(std::istringstream& in, unsigned& out)
{
    // Read as a signed 64-bit value so that a negative or too large number is seen and refused
    // instead of wrapping; 0 is refused too.
    long long v = -1;
    if (!(in >> v) || v <= 0 || v > 0xFFFFFFFFLL)
        return false;
    out = static_cast<unsigned>(v);
    return true;
}

bool AtEnd(std::istringstream& in)
{
    // Reading consumes a word, so this test must come after the operands. A '#' behind them counts
    // as a surplus word and fails the line.
    std::string rest;
    return !(in >> rest);
}

// Lines without comments and blanks, each split into its words.
std::vector<std::istringstream> Lines(const std::string& text)
{
    std::vector<std::istringstream> lines;
    std::istringstream all(text);
    std::string line;
    while (std::getline(all, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // At least one word is left in a line stored here, so the parsers' first read succeeds.
        lines.emplace_back(line);
    }
    return lines;
}

} // namespace

std::optional<std::vector<MenuNode>> ParseMenuResource(const std::string& text)
{
    std::vector<MenuNode> top;
    // A popup waits here until its "end" and collects its children, so nesting may go to any
    // depth.
    std::vector<MenuNode> open; // popups not yet closed, innermost last
    for (auto& in : Lines(text)) {
        std::string word;
        in >> word;
        MenuNode node;
        if (word == "popup") {
            node.kind = MenuNode::Kind::Popup;
            if (!ReadNumber(in, node.text) || !AtEnd(in))
                return std::nullopt;
            open.push_back(std::move(node));
            continue;
        }
        if (word == "end") {
            if (open.empty() || !AtEnd(in))
                return std::nullopt;
            // The finished popup leaves the stack first and is then added below like an item, to
            // the popup around it or to the menu bar.
            node = std::move(open.back());
            open.pop_back();
        } else if (word == "item") {
            if (!ReadNumber(in, node.command) || !ReadNumber(in, node.text) || !AtEnd(in))
                return std::nullopt;
        } else if (word == "separator") {
            node.kind = MenuNode::Kind::Separator;
            if (!AtEnd(in))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (open.empty() && node.kind != MenuNode::Kind::Popup)
            return std::nullopt; // the menu bar holds only popups
        (open.empty() ? top : open.back().children).push_back(std::move(node));
    }
    // A popup without its "end" fails the whole menu.
    if (!open.empty())
        return std::nullopt;
    return top;
}

std::optional<std::vector<ToolBarButton>> ParseToolBarResource(const std::string& text)
{
    std::vector<ToolBarButton> buttons;
    for (auto& in : Lines(text)) {
        std::string word;
        in >> word;
        ToolBarButton b;
        if (word == "button") {
            if (!ReadNumber(in, b.command) || !(in >> b.icon) || !AtEnd(in))
                return std::nullopt;
        } else if (word != "separator" || !AtEnd(in)) {
            return std::nullopt;
        }
        // A separator is stored too, as a button left in its initial state, so the list keeps the
        // order of the text.
        buttons.push_back(std::move(b));
    }
    return buttons;
}
