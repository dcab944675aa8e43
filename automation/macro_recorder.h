// The macro recorder: keys, characters, mouse and file-transfer records and the keyboard
// resets the host sent after each AID key go into a private temporary file (mkstemp, 0600,
// kept open by its descriptor) and, when the recording is saved, behind the header of the
// ".mac" file. Everything here runs on the user-interface thread.
#pragma once

#include "automation/file_transfer_block.h"

#include <cstdint>

// The save dialog's continue button: the recording goes on.
inline constexpr int kSaveMacroContinue = 5070;

// stop false starts, true stops (and asks the save dialog when something was recorded).
void RecordMacro(bool stop);

// Records a key (isKey) or a typed character; false when the record could not be written.
bool RecordMacroKey(std::uint8_t code, std::uint8_t modifier, std::uint16_t repeat, std::uint32_t flags, bool isKey);
// Writes the due keyboard-resets record of the AID key sent last.
void WriteResetsRecord();
// Seams for the view and the file transfer: a plain left click and a drag, in cells.
bool RecordMacroClick(int column, int row);
bool RecordMacroDrag(int startColumn, int startRow, int endColumn, int endRow);
bool RecordMacroTransfer(const FileTransferBlock& block);

// Every action that sends an AID to the host.
void MacroAidKeySent();

// Writes the end record; the file stays open for the copy.
void CloseMacroTempFile();
// Copies the records behind the header of Wnd.szMacroSaveFile (crash-safe replace, 0600),
// then removes the temporary file.
bool SaveRecordedMacro();
// Closes and removes the temporary file.
void DiscardMacroRecording();
