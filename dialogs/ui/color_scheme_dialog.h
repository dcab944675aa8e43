// The colour-scheme dialog: the screen elements' colours from a palette or the colour
// picker, previewed on the screen at once, the named schemes of "Colors.ini" saved, saved
// under another name and deleted. Cancel puts back the colours of the opening or of the
// last save. The decisions are dialogs/color_scheme_rules.h.
#pragma once

class QWidget;

// True after OK.
bool RunColorSchemeDialog(QWidget* parent);
