// The dialog of a first run: a welcome text with OK (create a session) and Cancel.
#pragma once

class QWidget;

// True when the user chose OK.
bool RunFirstRunDialog(QWidget* parent);
