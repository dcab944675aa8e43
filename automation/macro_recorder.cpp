/*
 * Collects a recording in a temporary file and, on saving, joins it to a header that is already on
 * disk. The record functions all go through AppendRecord, which first writes a resets record if
 * one is due and creates the file when it is first needed. MacroAidKeySent restarts the reset
 * count and marks that record as due, so a key has to be recorded before it is sent. A failed
 * write discards the whole recording rather than keeping a part of it.
 */
#include "automation/macro_recorder.h"

#include "automation/file_transfer.h"
#include "automation/macro_file.h"
#include "automation/macro_ui.h"
#include "host/data_stream_hooks.h"
#include "core/helpers.h"
#include "core/wnd_data.h"
#include "platform/file_io.h"
#include "platform/ui_sink.h"
#include "terminal/status_bar.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void RecordingOff()
{
    Wnd.bMacroRecording = 0;
    CStatusBarTools::StatusBar_Macro();
}

void CloseTempDescriptor()
{
    if (Wnd.hMacroTempFile != kNoFile)
        ::close(Wnd.hMacroTempFile);
    Wnd.hMacroTempFile = kNoFile;
}

// Creates the temporary file on first use: mkstemp makes it 0600 and unique.
bool OpenMacroTempFile()
{
    if (Wnd.hMacroTempFile != kNoFile)
        return true;
    std::string pattern = JoinPath(Wnd.szTempDir, "qmkXXXXXX");
    // The length test leaves room for the terminator in Wnd.szMacroTempFile. mkostemp replaces the
    // X characters in place, so pattern holds the real file name afterwards.
    const int fd = pattern.size() < sizeof Wnd.szMacroTempFile ? ::mkostemp(pattern.data(), O_CLOEXEC) : -1;
    if (fd < 0) {
        HostLog("Macro recording failed, could not open temp file");
        RecordingOff();
        return false;
    }
    Wnd.hMacroTempFile = fd;
    SetText(Wnd.szMacroTempFile, pattern);
    return true;
}

bool WriteMacroBytes(const std::string& bytes)
{
    if (WriteAllBytes(Wnd.hMacroTempFile, bytes))
        return true;
    DiscardMacroRecording();
    HostLog("Macro recording stopped");
    RecordingOff();
    return false;
}

std::string BytesOf(const MacroRecord& r)
{
    auto b = EncodeRecord(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Every record: the due resets record first, then the record itself.
bool AppendRecord(const std::string& bytes)
{
    if (!Wnd.bMacroRecording)
        return false;
    WriteResetsRecord();
    // The flag is tested again because a failed resets write has just ended the recording; without
    // the test a new temporary file would be created for this record.
    if (!Wnd.bMacroRecording || !OpenMacroTempFile() || !WriteMacroBytes(bytes))
        return false;
    Wnd.bMacroRecorded = 1;
    return true;
}

void StartRecording()
{
    DiscardMacroRecording(); // a recording that a session loss cut off
    Wnd.bMacroRecording = 1;
    Wnd.bMacroRecorded = 0;
    Wnd.bResetsRecordDue = 0;
    HostLog("Recording macro");
}

void StopRecording()
{
    if (!Wnd.bMacroRecorded) {
        Wnd.bMacroRecording = 0;
        HostLog("Macro recording completed, nothing recorded");
        DiscardMacroRecording();
        return;
    }
    // Recording stays on while the dialog is open, and any answer other than OK or Cancel leaves
    // it on. Without a dialog the recording counts as canceled.
    const int result = MacroUi().RunSaveDialog ? MacroUi().RunSaveDialog() : IDCANCEL;
    if (result == IDOK) {
        Wnd.bMacroRecording = 0;
        HostLog("Macro recording completed");
        SaveRecordedMacro();
    } else if (result == IDCANCEL) {
        Wnd.bMacroRecording = 0;
        HostLog("Macro recording canceled");
        DiscardMacroRecording();
    }
}

} // namespace

void RecordMacro(bool stop)
{
    if (stop)
        StopRecording();
    else
        StartRecording();
    CStatusBarTools::StatusBar_Macro();
}

bool RecordMacroKey(std::uint8_t code, std::uint8_t modifier, std::uint16_t repeat, std::uint32_t flags, bool isKey)
{
    if (!isKey && TypingTransferCommand())
        return false; // the transfer's own record types its command again
    // KeyRecord takes flags before repeat, the reverse of this function's order, and only the low
    // 16 bits of flags are kept.
    return AppendRecord(BytesOf(KeyRecord(code, modifier, std::uint16_t(flags), repeat, isKey)));
}

void WriteResetsRecord()
{
    if (!Wnd.bResetsRecordDue)
        return;
    // Cleared first, so an AID key gets one resets record. Example: Enter, two resets, then "a"
    // are stored as Enter, resets 2, "a", the order ReadAidFollower expects. The bytes go straight
    // to WriteMacroBytes because AppendRecord itself calls this function.
    Wnd.bResetsRecordDue = 0;
    if (OpenMacroTempFile())
        WriteMacroBytes(BytesOf(ResetsRecord(std::uint16_t(Wnd.nKeyboardResetsOccurred))));
}

bool RecordMacroClick(int column, int row)
{
    // The record has one byte per coordinate, so both must lie within 0 to 255.
    return AppendRecord(BytesOf(ClickRecord(std::uint8_t(column), std::uint8_t(row))));
}

bool RecordMacroDrag(int startColumn, int startRow, int endColumn, int endRow)
{
    return AppendRecord(BytesOf(DragRecord(std::uint8_t(startColumn), std::uint8_t(startRow),
                                           std::uint8_t(endColumn), std::uint8_t(endRow))));
}

bool RecordMacroTransfer(const FileTransferBlock& block) { return AppendRecord(FileTransferRecordBytes(block)); }

void MacroAidKeySent()
{
    if (Wnd.bMacroRecording) {
        Wnd.nKeyboardResetsOccurred = 0;
        Wnd.bResetsRecordDue = 1;
    }
    // In playback the target was set before the key went out; zeroing the count here makes the
    // next step wait for this key's resets alone.
    if (Wnd.bMacroPlaying) {
        Wnd.nKeyboardResetsOccurred = 0;
        HostLog("Wnd.nKeyboardResetsOccurred = %d (Kbd_Enter)", 0);
    }
}

void CloseMacroTempFile()
{
    // A resets record still due is not written here, so the end record may directly follow an AID
    // key, which the player accepts.
    if (Wnd.hMacroTempFile != kNoFile && !WriteAllBytes(Wnd.hMacroTempFile, BytesOf(EndRecord())))
        DiscardMacroRecording();
    Wnd.bMacroRecording = 0;
    HostLog("Macro recording stopped");
    CStatusBarTools::StatusBar_Macro();
}

bool SaveRecordedMacro()
{
    CloseMacroTempFile();
    std::string records;
    // The descriptor stands at the end after the last write, so it is rewound before the copy. It
    // is kNoFile when the end record could not be written, and then nothing is saved.
    bool ok = Wnd.hMacroTempFile != kNoFile && ::lseek(Wnd.hMacroTempFile, 0, SEEK_SET) == 0;
    char buf[4096];
    for (ssize_t n; ok && (n = ::read(Wnd.hMacroTempFile, buf, sizeof buf)) != 0;) {
        if (n < 0)
            ok = false;
        else
            records.append(buf, std::size_t(n));
    }
    const std::string path = Wnd.szMacroSaveFile;
    std::optional<std::string> header = ok ? ReadWholeFile(path) : std::nullopt;
    ok = header && header->size() >= kMacroHeaderSize && header->compare(kMacroDescriptionSize, 2, "Xy") == 0;
    // Only the first 258 bytes of the target are kept, so records already in it are replaced. Nine
    // key records and the end record give 258 + 80 = 338 bytes.
    if (ok)
        ok = ReplaceFileContents(path, header->substr(0, kMacroHeaderSize) + records, 0600);
    DiscardMacroRecording();
    return ok;
}

void DiscardMacroRecording()
{
    // May be called repeatedly: the descriptor and the name are reset, so a second call closes and
    // removes nothing. Wnd.bMacroRecording is left to the caller.
    CloseTempDescriptor();
    if (Wnd.szMacroTempFile[0])
        ::unlink(Wnd.szMacroTempFile);
    Wnd.szMacroTempFile[0] = '\0';
    Wnd.bResetsRecordDue = 0;
}
