// Cut, Copy and Paste on PS: the selection's text taken (and for Cut blanked) and pasted
// text typed in, each under the host-update lock. The clipboard itself is the view's.
#pragma once

#include "terminal/selection_text.h"

#include <string>
#include <string_view>

// The clipboard text of `range`; with `cut` the unprotected cells are blanked too, unless
// the keyboard is locked. Redraws what changed.
std::string TakeSelectionText(CellRange range, bool cut);

// Types PC text from the cursor on without moving it (PlanPaste). Nothing while the keyboard
// is locked. Answers the number of characters stored.
std::size_t PasteText(std::string_view text);
