// What the two keyboard-map programs share at start: their resource file loaded by name
// beside the program, message boxes by string id, and the command line with its messages
// and the default map written into the folder.
#pragma once

#include "keymaps/map_command_line.h"

#include <QString>

#include <optional>

class QWidget;

// Registers <program folder>/<name>.rcc and its string table; false when it cannot be had.
bool LoadMapResources(const QString& name);

// The text of a string id of the resource file ("" when missing).
QString MapString(unsigned id);

// A stop box with the text of `id` (its "%s" replaced by `arg`) and `caption`.
void ShowMapStop(QWidget* owner, const QString& caption, unsigned id, const QString& arg = {});

// Parses the program's arguments, shows each warning, and writes the default map when one is
// needed; nothing after an error has been shown (the program then ends with exit code 1).
std::optional<MapCommandLine> RunMapCommandLine(QWidget* owner, const QString& caption);

// An entry of the loaded resource file ("text/210.txt", "bitmaps/192.png").
std::optional<std::string> ReadMapResourceEntry(const QString& name);
