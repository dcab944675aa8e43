// The one IND$FILE transfer of the session: started by the dialogs, automation, WinHLLAPI
// and macro playback, run by the data stream's file-transfer hooks. Every call takes the
// host-update lock; the observer and the start listener are called while it is held, so
// they post to the user interface and never wait.
#pragma once

#include "automation/file_transfer_block.h"
#include "automation/transfer_engine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whoever runs a transfer and wants to hear of it: a progress dialog, a WinHLLAPI or
// automation caller.
class IFileTransferObserver {
public:
    virtual ~IFileTransferObserver() = default;
    virtual void Status(const std::string& text) { (void)text; }
    virtual void Progress(std::uint64_t bytes) { (void)bytes; }
    // Once per started transfer; success only when the host sent or took the file whole.
    virtual void Finished(const TransferOutcome& outcome) = 0;
};

struct FileTransferRequest {
    bool send = false;
    IFileTransferObserver* observer = nullptr;
    // A WinHLLAPI option text, typed unchanged instead of the options of the settings.
    const std::string* optionsText = nullptr;
    // The settings of this transfer; Wnd.FileTransfer when null. A macro's record brings
    // its own, so playing it plants no setting.
    const FileTransferBlock* block = nullptr;
};

// Arms the transfer with its settings and types its command: true when started; false
// with the reason in FileTransferErrorId (10923 file, 10925 refused command, 10926 a
// transfer runs). Runs on the user-interface thread; with Clear before the command it
// waits for the host's answer at most the host wait's time-out.
bool StartFileTransfer(const FileTransferRequest& request);
// The user's abort: before the host answered the transfer ends at once; later the host is
// told with the next reply.
void CancelFileTransfer();
// The time-out timer (IDT_FILE_TRANSFER) expired: the transfer is abandoned.
void FileTransferTimedOut();
// The observer is going away: the transfer tells it nothing more.
void ForgetFileTransferObserver(const IFileTransferObserver* observer);

TransferState FileTransferState();
// The reason of the last refused start or ended transfer; while one runs, its abort's id.
unsigned FileTransferErrorId();
std::uint64_t FileTransferBytes();
// While the command is typed (macro recording skips these characters).
bool TypingTransferCommand();
// Called with the settings of every transfer started (macro recording stores them).
void SetFileTransferStartListener(std::function<void(const FileTransferBlock&)> listener);

// Installs the file-transfer hooks of the data stream.
void InstallFileTransferHooks();
