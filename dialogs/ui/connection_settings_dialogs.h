// The connection settings dialogs of the running session: TN3270 and SNA (also for trace
// playback). OK stores what changed field by field (dialogs/connection_settings.h), marks
// the configuration modified and disconnects, so that the next connection uses it.
#pragma once

class QWidget;

enum class TnInitialFocus { None, HostName, Model };

// The dialog of the configured connection; true after OK.
bool RunConnectionSettingsDialog(QWidget* parent);
bool RunTnSettingsDialog(QWidget* parent, TnInitialFocus focus);
bool RunSnaSettingsDialog(QWidget* parent);

// Makes the configured host code page the active one, under the host-update and screen
// locks, so that no receive thread translates while its tables change.
void SelectLiveCodePage();
