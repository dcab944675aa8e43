// Menus and tool bars of the resource file, as text: a menu file holds lines
//   popup <text id> ... end     a drop-down menu (nested popups allowed)
//   item <command id> <text id> a command
//   separator
// and a tool-bar file lines "button <command id> <icon name>" and "separator". '#' starts
// a comment line; blank lines are skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct MenuNode {
    enum class Kind { Popup, Item, Separator };
    Kind kind = Kind::Item;
    unsigned command = 0; // items
    unsigned text = 0;    // string id of the text (popups and items)
    std::vector<MenuNode> children;
};

struct ToolBarButton {
    unsigned command = 0; // 0 for a separator
    std::string icon;
};

// Nothing when a line is malformed or a popup is not closed.
std::optional<std::vector<MenuNode>> ParseMenuResource(const std::string& text);
std::optional<std::vector<ToolBarButton>> ParseToolBarResource(const std::string& text);

// Resource numbers of the menus, tool bars and icons by session kind.
inline constexpr unsigned IDR_DISPLAY_MENU = 127;
inline constexpr unsigned IDR_PRINTER_MENU = 102;
inline constexpr unsigned IDR_DISPLAY_TOOLBAR = 127;
inline constexpr unsigned IDR_PRINTER_TOOLBAR = 140;
inline constexpr unsigned IDI_DISPLAY = 127;
inline constexpr unsigned IDI_PRINTER = 146;
