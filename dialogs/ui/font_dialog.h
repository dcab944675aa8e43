// The font dialog: the screen font of a display session, applied at once with Apply, or the
// printer font of a printer session. Only fixed-pitch families that the screen can show are
// offered, and only their upright styles of regular weight. The decisions are
// dialogs/font_rules.h.
#pragma once

class QWidget;

// True after OK.
bool RunFontDialog(QWidget* parent);
