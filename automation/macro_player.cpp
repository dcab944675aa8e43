/*
 * Plays a macro as a chain of frame messages: the path goes into Wnd.szPlayMacro,
 * StartMacroPlayback posts the first step, and a step that consumed a record posts the next one
 * while playback is still on. A step opens the file if needed, passes three gates and only then
 * reads, so a step that is put off loses no record. Wnd carries the shared state: the descriptor,
 * the playing flag and the resets needed and occurred. StopMacro can run in the middle of a step,
 * so Wnd.bMacroPlaying must be tested again before going on.
 */
#include "automation/macro_player.h"

#include "automation/macro_file.h"
#include "automation/macro_recorder.h"
#include "automation/macro_ui.h"
#include "core/message_box.h"
#include "core/policy.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/session.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"
#include "terminal/commands.h"
#include "terminal/key_dispatch.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr unsigned IDS_NO_MACROS_RECORD = 61260;
constexpr unsigned IDS_NO_MACROS = 61261;
constexpr int kPolicyFileTransfer = 400, kPolicySendFile = 401, kPolicyReceiveFile = 402;

// Set by the first StartAutoMacro call and not cleared again here, so a reconnect does not start
// the automatic macro a second time.
bool g_bAutoMacroDone = false;
// Set by PlayKeyRecord and put back to 0 by WaitMacroDelay, so one delay serves one key.
std::uint32_t g_nMacroDelayMs = 0;
int g_nResetsChecks = 0;

void PostStep() { UiSink().Post(UiTarget::Frame, WMU_MACRO_STEP); }

void ClosePlayFile()
{
    if (Wnd.hMacroPlayFile != kNoFile)
        ::close(Wnd.hMacroPlayFile);
    Wnd.hMacroPlayFile = kNoFile;
}

void PlaybackOff()
{
    Wnd.bMacroPlaying = 0;
    CStatusBarTools::StatusBar_Macro();
}

bool OpenMacroForPlayback()
{
    if (Wnd.hMacroPlayFile != kNoFile)
        return true;
    HostLog("Attempting to open macro: %s", Wnd.szPlayMacro);
    const int fd = ::open(Wnd.szPlayMacro, O_RDONLY | O_CLOEXEC);
    // pread does not move the file offset, and it comes up short when the file has fewer than 258
    // bytes, which ends playback. The later seek puts the first record read at byte 258, just
    // behind the marker.
    char marker[2];
    if (fd < 0 || ::pread(fd, marker, 2, kMacroDescriptionSize) != 2) {
        if (fd >= 0)
            ::close(fd);
        PlaybackOff();
        HostLog("Failed to open macro: %s", Wnd.szPlayMacro);
        return false;
    }
    if (std::memcmp(marker, "Xy", 2) != 0 || ::lseek(fd, off_t(kMacroHeaderSize), SEEK_SET) < 0) {
        ::close(fd);
        PlaybackOff();
        return false;
    }
    Wnd.hMacroPlayFile = fd;
    return true;
}

// Exactly `count` bytes, or playback stops (a short read is the end of the file).
bool ReadMacroBytes(void* buffer, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(Wnd.hMacroPlayFile, static_cast<char*>(buffer) + got, count - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    if (got == count)
        return true;
    // StopMacro closes the file and clears the step flag, so a caller that gets false must not
    // read on.
    StopMacro();
    return false;
}

bool ReadRecord(MacroRecord& r)
{
    std::uint8_t bytes[kMacroRecordSize];
    if (!ReadMacroBytes(bytes, sizeof bytes))
        return false;
    r = DecodeRecord(bytes);
    return true;
}

void SetResetsNeeded(const MacroRecord& r)
{
    // Only the low byte counts: a word2 of 0x0103 asks for 3 resets. The check counter restarts
    // with each new target, so the waiting notice can appear again.
    Wnd.nKeyboardResetsNeeded = std::int16_t(r.word2 & 0xFF);
    g_nResetsChecks = 0;
    HostLog("Wnd.nKeyboardResetsNeeded = %d", Wnd.nKeyboardResetsNeeded);
}

std::uint32_t GetMacroKeyDelay(std::uint8_t code, bool isKey)
{
    // The delay file is found from the path being played: "logon.mac" leads to "logon.dly", where
    // a value of 15 tenths gives 1500 ms. A key without a [Delays] entry gives 0, which means no
    // wait.
    const char* key = DelayKeyOf(code, isKey);
    return key ? ReadDelayMs(DelayFilePath(Wnd.szPlayMacro), key) : 0;
}

void WaitMacroDelay()
{
    // The hook does the waiting when one is installed; otherwise this thread sleeps. The step flag
    // stays set meanwhile, and PlayNextRecord tests the playing flag afterwards, so a stop during
    // the wait ends the chain.
    if (MacroUi().WaitDelay)
        MacroUi().WaitDelay(g_nMacroDelayMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(g_nMacroDelayMs));
    g_nMacroDelayMs = 0;
}

bool TransferAllowed(const FileTransferBlock& block)
{
    return !IsPolicyDisabled(kPolicyFileTransfer) &&
           !IsPolicyDisabled(block.Direction ? kPolicySendFile : kPolicyReceiveFile);
}

// The rest of the block comes from the file into a block of its own; the settings stay.
void PlayTransferRecord(const MacroRecord& r)
{
    FileTransferBlock block;
    auto head = EncodeRecord(r);
    auto* raw = reinterpret_cast<std::uint8_t*>(&block);
    // The first two bytes of the record are its kind; the other six are already the start of the
    // block, so the file supplies the block from byte 6 on.
    std::memcpy(raw, head.data() + 2, 6);
    if (!ReadMacroBytes(raw + 6, sizeof block - 6))
        return;
    SanitizeMacroTransferBlock(block);
    // Permission is checked only after the whole block has been read. A refused transfer is thus
    // skipped as a unit, and the next read starts on a record boundary.
    if (TransferAllowed(block) && MacroUi().RunTransfer)
        MacroUi().RunTransfer(block);
}

// After an AID key: its resets record (or the end) belongs to the same step.
void ReadAidFollower()
{
    MacroRecord next;
    if (!ReadRecord(next))
        return;
    switch (KindOf(next)) {
    case MacroRecordKind::Resets: SetResetsNeeded(next); break;
    case MacroRecordKind::End: StopMacro(); break;
    default: HostLog("ERROR: Incompatible macro file (%x)", next.kind0); break;
    }
}

void PlayKeyRecord(const MacroRecord& r)
{
    const bool isKey = r.flag != 0;
    if (IsDelayedAidKey(r.kind0, isKey)) {
        // The follower is read before the key is sent, so the number of resets to wait for is in
        // place when the host starts to answer. If the follower is the end record, or the file
        // ends, playback is already off here; the key is still sent below, but without a delay.
        ReadAidFollower();
        if (Wnd.bMacroPlaying)
            g_nMacroDelayMs = GetMacroKeyDelay(r.kind0, isKey);
    }
    KeyDownDispatch(r.kind0, r.word2, r.word1, r.kind1, kSourceMacro, isKey, false);
    if (g_nMacroDelayMs)
        WaitMacroDelay();
}

void ShowWaitingForHost()
{
    // The test is for equality, so the text is set once, on the tenth check, and not on each later
    // one.
    if (++g_nResetsChecks == kWaitingNoticeChecks)
        SetStatusPaneText(kPaneMacro, LoadResString(IDS_MACRO_WAITING).value_or(""));
}

// One record; false when the step ended on its own (mouse records post their successor).
bool PlayRecord(const MacroRecord& r)
{
    switch (KindOf(r)) {
    case MacroRecordKind::Click:
        // word2 packs two cell numbers, low byte first: 0x0510 is passed on as 16 and 5.
        if (MacroUi().ClickCell)
            MacroUi().ClickCell(r.word2 & 0xFF, r.word2 >> 8);
        // A click drops any resets target, so the next record does not wait for an earlier AID
        // key's count.
        Wnd.nKeyboardResetsNeeded = 0;
        return true;
    case MacroRecordKind::Drag:
        if (MacroUi().DragCells)
            MacroUi().DragCells(r.word1 & 0xFF, r.word1 >> 8, r.word2 & 0xFF, r.word2 >> 8);
        return true;
    case MacroRecordKind::Resets: SetResetsNeeded(r); return true;
    case MacroRecordKind::FileTransfer: PlayTransferRecord(r); return true;
    case MacroRecordKind::End: StopMacro(); return false;
    case MacroRecordKind::Key: PlayKeyRecord(r); return true;
    case MacroRecordKind::Unknown: HostLog("ERROR: Incompatible macro file (%x)", r.kind0); return true;
    }
    return true;
}

void PlayNextRecord()
{
    Wnd.bMacroStepRunning = 1;
    // The gates come before the read: a locked session, missing resets or an unlock delay leave
    // the file offset where it is, and the retry meets the same record.
    if (!SessionReadyForInput()) {
        PutOffStep(kPlayStepLockedMs);
        Wnd.bMacroStepRunning = 0;
        return;
    }
    if (Wnd.nKeyboardResetsOccurred < Wnd.nKeyboardResetsNeeded) {
        PutOffStep(kPlayStepResetsMs);
        Wnd.bMacroStepRunning = 0;
        ShowWaitingForHost();
        return;
    }
    if (WaitUnlockDelay(true)) {
        Wnd.bMacroStepRunning = 0;
        return;
    }
    MacroRecord r;
    // No flag to clear on this path: both calls return false only after StopMacro, which has
    // cleared it.
    if (!ReadRecord(r) || !PlayRecord(r))
        return;
    Wnd.bMacroStepRunning = 0;
    if (Wnd.bMacroPlaying)
        PostStep();
}

} // namespace

void PlayMacroStep()
{
    if (!Wnd.bMacroPlaying)
        ClosePlayFile(); // playback ended elsewhere (a session loss): never resume its file
    if (!Session)
        return;
    if (!Wnd.bMacroPlaying) {
        PlayTypeAheadStep();
        return;
    }
    if (OpenMacroForPlayback())
        PlayNextRecord();
}

void StartMacroPlayback()
{
    if (Wnd.bMacroPlaying)
        StopMacro();
    // A file can still be open with the playing flag already off, and OpenMacroForPlayback would
    // go on reading it instead of opening the new path.
    ClosePlayFile();
    Wnd.nKeyboardResetsNeeded = 0;
    g_nResetsChecks = 0;
    Wnd.bMacroPlaying = 1;
    CStatusBarTools::StatusBar_Macro();
    PostStep();
}

bool StartMacroByName(std::string_view name)
{
    GetMacroDirectory();
    const std::string path = MacroFilePath(name);
    if (path.empty())
        return false;
    SetText(Wnd.szPlayMacro, path);
    StartMacroPlayback();
    return true;
}

void StopMacro()
{
    ClosePlayFile();
    Wnd.bMacroPlaying = 0;
    Wnd.bMacroStepRunning = 0;
    g_nResetsChecks = 0;
    CStatusBarTools::StatusBar_Macro();
    HostLog("Stopped macro: %s", Wnd.szPlayMacro);
}

int EasyKeySlotOf(int functionKey, bool alt, bool ctrl, bool shift)
{
    if (!alt || functionKey < 1 || functionKey > 12)
        return -1;
    // Slots 0-2 are F1-F3, 3-10 are F5-F12 and 11-22 are the shifted keys: Alt+F5 gives 3,
    // Alt+Shift+F1 gives 11. Ctrl is accepted only with F11, where Alt+Ctrl+F11 gives 9.
    if (shift)
        return ctrl ? -1 : 10 + functionKey;
    if (functionKey == 4 || (functionKey == 11 && !ctrl) || (ctrl && functionKey != 11))
        return -1;
    return functionKey < 4 ? functionKey - 1 : functionKey - 2;
}

void PlayEasyKeyMacro(int slot)
{
    if (slot < 0 || slot >= kEasyKeySlots || !Wnd.EasyKey[slot][0])
        return;
    StartMacroByName(Wnd.EasyKey[slot]);
}

void RequestAutoMacro() { UiSink().Post(UiTarget::Frame, WMU_START_AUTOMACRO); }

void StartAutoMacro()
{
    if (g_bAutoMacroDone)
        return;
    // Set before the tests below, so a first call that finds no macro name, or a macro playing,
    // uses up the one chance.
    g_bAutoMacroDone = true;
    if (!Wnd.szAutoMacro[0] || Wnd.bMacroPlaying)
        return;
    GetMacroDirectory();
    const std::string path = MacroFilePath(Wnd.szAutoMacro);
    if (path.empty())
        return;
    SetText(Wnd.szPlayMacro, path);
    HostLog("AutoMacro: %s", Wnd.szPlayMacro);
    UiSink().StartTimer(UiTarget::View, IDT_AUTOMACRO, kAutoMacroDelayMs);
}

void RequestMacroStopOnSessionLoss() { UiSink().Post(UiTarget::Frame, WMU_MACRO_SESSION_LOST); }

void StopMacrosOnSessionLoss()
{
    if (Wnd.bMacroPlaying || Wnd.hMacroPlayFile != kNoFile)
        StopMacro();
    if (Wnd.bMacroRecording) {
        // Only the flag goes off; the temporary file remains until DiscardMacroRecording removes
        // it, at the latest when the next recording starts.
        Wnd.bMacroRecording = 0;
        HostLog("Macro recording stopped");
        CStatusBarTools::StatusBar_Macro();
    }
}

void PlayMacroCommand(bool fromToolbar)
{
    if (IsPolicyDisabled(600))
        return;
    LoadMacroList();
    if (MacroList.empty()) {
        if (MsgBox(MB_YESNO | MB_ICONQUESTION, IDS_NO_MACROS_RECORD) == IDYES)
            UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_START_RECORDING);
        return;
    }
    if (fromToolbar && Wnd.szToolbarPlayMacro[0]) {
        StartMacroByName(Wnd.szToolbarPlayMacro);
        return;
    }
    // Playback takes the path from Wnd.szPlayMacro, so the dialog must have filled it before it
    // returns true.
    if (MacroUi().RunPlayDialog && MacroUi().RunPlayDialog())
        StartMacroPlayback();
}

void StopMacroCommand()
{
    if (Wnd.bMacroPlaying)
        StopMacro();
    else if (Wnd.bMacroRecording)
        RecordMacro(true);
}

void ManageMacrosCommand()
{
    if (IsPolicyDisabled(604))
        return;
    LoadMacroList();
    if (!MacroList.empty()) {
        if (MacroUi().RunManagerDialog)
            MacroUi().RunManagerDialog();
        return;
    }
    // A recording is offered only on a connected session with nothing playing or recording;
    // otherwise the user just gets the notice.
    const bool idle = Session && Session->m_nConnectionState == CS_CONNECTED && !Wnd.bMacroPlaying &&
                      !Wnd.bMacroRecording;
    if (!idle)
        MsgBox(MB_OK | MB_ICONINFORMATION, IDS_NO_MACROS);
    else if (MsgBox(MB_YESNO | MB_ICONQUESTION, IDS_NO_MACROS_RECORD) == IDYES)
        UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_START_RECORDING);
}

MacroUiPeers& MacroUi()
{
    // Hooks start out empty, so callers test each one before the call.
    static MacroUiPeers peers;
    return peers;
}
