// Shared helpers of the user interface: window centring, dropping queued mouse input and
// context help for dialog controls.
#pragma once

#include <string>

class QDialog;
class QPoint;
class QString;
class QWidget;

// The bytes of a file of the loaded resources (":/OrvaneRes/..."); empty when it is missing.
std::string ResourceFileText(const QString& path);

// Centres `window` over `reference` (the screen when null) inside the available desktop
// area of the reference's screen; only the position changes.
void CenterWindowInWorkArea(QWidget* window, QWidget* reference);

// Processes the queued events once, dropping every mouse event among them.
void FlushMouseMessages();

// Context help for the control under `globalPoint` in `dialog`: the deepest child there,
// hidden and disabled ones included. A control takes part through its dynamic properties
// "controlId" and "helpId" (both non-zero); the popup shows string `helpId` of the string
// table. False when there is no such control or text.
bool ShowControlHelp(QWidget* owner, QWidget* dialog, const QPoint& globalPoint);

// F1 help of `control`: the popup of its "helpId" string beside it. False without one.
bool ShowContextHelp(QWidget* owner, QWidget* control);

// The context-help string of control `controlId`.
constexpr unsigned HelpIdOf(unsigned controlId) { return 0x50000 + controlId; }

// Makes `control` take part in the help above as control `controlId` with its own text.
void SetControlHelp(QWidget* control, unsigned controlId);

// F1 (ShowContextHelp of the focused control) and right-click help (ShowControlHelp) for
// every control of `dialog`, disabled ones too; controls that handle either event themselves
// keep it. Without `withF1` only the right-click help.
void InstallDialogHelp(QDialog* dialog, bool withF1 = true);

// F1 help alone for the controls of `page` (a page of a wizard or sheet): the focused one
// among them shows its help; the other pages of its window stay without.
void InstallPageF1Help(QWidget* page);
