// The four modal macro dialogs on Qt widgets: save a finished recording, choose a macro to
// play, manage the macros of the macro folder, and edit one macro's keystroke delays. The
// decisions are those of automation/macro_dialog_rules.h.
#pragma once

#include <string>

class QWidget;

// IDOK (the header is written), IDCANCEL (discard) or kSaveMacroContinue.
int RunSaveMacroDialog(QWidget* parent);
// True with Wnd.szPlayMacro set to the chosen macro.
bool RunPlayMacroDialog(QWidget* parent);
void RunMacroManagerDialog(QWidget* parent);
// The delays of the macro file `macroPath`.
void RunMacroDelaysDialog(QWidget* parent, const std::string& macroPath);
