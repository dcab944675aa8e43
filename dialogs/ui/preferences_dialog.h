// The preferences dialog: cursor, blinking, crosshairs, connect and close options, the
// WinHLLAPI short names A to Z and the file-transfer client program. The blink mode and
// rate are previewed; Cancel puts them back. The decisions are dialogs/preferences_rules.h.
#pragma once

class QWidget;

// True after OK. With `focusClientPath` the client path has the focus, its text selected.
bool RunPreferencesDialog(QWidget* parent, bool focusClientPath);
