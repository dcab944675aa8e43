// Print screen: the presentation space (or the view's marked selection) row by row, one
// byte per cell; field attributes, non-display cells and nulls are blanks. To a file the
// rows end in CR LF and graphic-set cells are their plain substitutes; the printer draws
// them (printer/print_screen_drawing.h, printer/ui/print_screen_printer.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PrintedRow {
    std::string text;             // one byte per cell: a PC character, or a graphic-set cell's code
    std::vector<bool> underlined; // per cell
    std::vector<bool> graphic;    // per cell, none when empty: the byte is a graphic-set code
    std::vector<bool> reverse;    // per cell, none when empty: reverse video
};

// Whether cell `i` has the flag of `flags` (a row's graphic or reverse cells).
inline bool CellFlag(const std::vector<bool>& flags, std::size_t i) { return i < flags.size() && flags[i]; }

// Appends the file's plain substitute of a graphic-set code: | = - + for lines, ^ > < * for
// a few more, nothing for any other code.
void WriteGraphicSubstitute(std::string& file, std::uint8_t code);

// The screen as it is printed; the caller holds the host-update lock.
std::vector<PrintedRow> PrintScreenRows();
// Those rows as the file gets them: CR LF after each.
std::string PrintScreenText();

// Where the marked selection comes from: the view's marked rectangle (`KeyboardView()`) row
// by row, none when nothing is marked. Tests put their own; nullptr restores the view's.
using PrintSelectionSource = std::function<std::optional<std::vector<PrintedRow>>()>;
void SetPrintSelectionSource(PrintSelectionSource source);
// The marked selection, if a source is installed and something is marked.
std::optional<std::vector<PrintedRow>> PrintSelectionRows();
// A selection as the file gets it: CR LF between its rows.
std::string PrintSelectionText(const std::vector<PrintedRow>& rows);

// Writes the selection or else the screen to [PrintScreen] FileName (appended when Append is
// on; a relative name is in the user folder), taking them under the host-update lock. A file
// that cannot be opened is reported, with no lock held and after `beforeReport`; false then.
bool PrintScreenToFile(const std::function<void()>& beforeReport = {});
