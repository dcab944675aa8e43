// The shortcut options that the save-session dialog opens: where the shortcuts of a saved
// session go (desktop, menus, a folder of the user's) and the custom folder.
#pragma once

class QWidget;

// True after OK, which stored the choice in the registry.
bool RunShortcutOptionsDialog(QWidget* parent);
