// The macro player: one record per step on the user-interface thread, paced by the
// keyboard lock and by the keyboard resets the recording counted after each AID key, with
// the per-key delays of the macro's ".dly" file. The same step drains the type-ahead ring
// when no macro plays. Starts: menu and tool bar, EasyKey, AutoMacro, hot spots, automation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Re-checks of a playback held by missing keyboard resets before the status pane says
// that it waits for the host.
inline constexpr int kWaitingNoticeChecks = 10;
inline constexpr unsigned IDS_MACRO_WAITING = 61283;

// The handler of WMU_MACRO_STEP.
void PlayMacroStep();

// Plays Wnd.szMacroDir + name + ".mac"; false for a name that is not a macro name. A macro
// that plays is stopped first, so the new one plays from its own file.
bool StartMacroByName(std::string_view name);
// Plays the full path in Wnd.szPlayMacro.
void StartMacroPlayback();

// Closes the macro file and ends playback.
void StopMacro();

// Alt+F-key: the EasyKey slot of a function key with the modifiers down, or -1 when the
// key does not play a macro (Alt+F4, Alt+F11 alone, no Alt).
int EasyKeySlotOf(int functionKey, bool alt, bool ctrl, bool shift);
// Plays the macro of a slot; an empty slot does nothing.
void PlayEasyKeyMacro(int slot);

// From the receive paths: hands the start to the user-interface thread.
void RequestAutoMacro();
// On the user-interface thread: the first call of a run may arm IDT_AUTOMACRO.
void StartAutoMacro();

// From any thread when the connection ends: hands the stop to the user-interface thread.
void RequestMacroStopOnSessionLoss();
// On the user-interface thread: playback and recording end; the played file is closed.
void StopMacrosOnSessionLoss();

// The play command: the tool-bar macro, or the play dialog; with no macros it offers a
// recording. Stop ends playback, or else the recording.
void PlayMacroCommand(bool fromToolbar);
void StopMacroCommand();
void ManageMacrosCommand();
