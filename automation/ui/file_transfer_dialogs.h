// The three file-transfer dialogs: the transfer dialog (host system, direction, names,
// ASCII and CRLF), the options dialog (the rest of Wnd.FileTransfer) and the progress
// dialog, which starts the transfer and hears it as its observer through the UI sink.
#pragma once

#include "automation/file_transfer.h"
#include "core/ui/ui_receiver.h"

#include <QDialog>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QCheckBox;

// A dialog whose controls carry their ids: F1 shows the focused control's help, the right
// click the help of the control under the mouse.
class CTransferDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit CTransferDialogBase(QWidget* parent);
    // The child with control id `id`, or nullptr.
    QWidget* Control(int id) const;

protected:
    template <class W>
    W* Add(W* widget, int id);
};

class CDlgFileTransfer : public CTransferDialogBase {
    Q_OBJECT
public:
    // `policyDisabled`: the policy lookup ("SendFileDisable", "ReceiveFileDisable").
    explicit CDlgFileTransfer(QWidget* parent = nullptr, bool (*policyDisabled)(int code) = nullptr);

    void OnBrowse();
    void OnOptions();
    void OnDirection();
    void OnStart();

private:
    void CheckHostSystem();

    QRadioButton* m_system[3];
    QRadioButton* m_send;
    QRadioButton* m_receive;
    QCheckBox* m_ascii;
    QCheckBox* m_crlf;
    QLineEdit* m_hostFile;
    QLineEdit* m_pcFile;
    QPushButton* m_start;
};

class CDlgFileTransferOptions : public CTransferDialogBase {
    Q_OBJECT
public:
    explicit CDlgFileTransferOptions(QWidget* parent = nullptr);

    void UpdateControls();
    void OnCms();
    void accept() override;

private:
    int Monitor() const;
};

class CDlgFileTransferProgress : public CTransferDialogBase, public IFileTransferObserver, public IUiReceiver {
    Q_OBJECT
public:
    // `block`: the settings of this transfer, Wnd.FileTransfer when null.
    explicit CDlgFileTransferProgress(QWidget* parent = nullptr, const FileTransferBlock* block = nullptr);
    ~CDlgFileTransferProgress() override;

    // Run by a macro: the dialog closes at the end and leaves the settings as they were.
    void SetMacroMode() { m_macroMode = true; }
    // A WinHLLAPI option text: the close-when-complete box is hidden and the dialog ends
    // with the transfer.
    void SetOptionsText(const std::string& text) { m_optionsText = text, m_hasOptionsText = true; }
    // Starts the transfer of Wnd.FileTransfer and runs until it ends: IDOK, or 0 when it
    // could not start (FileTransferErrorId says why).
    int Run();
    TransferOutcome Outcome() const;
    bool Ended() const { return m_ended; }

    void OnAbort();
    void reject() override;

    // Observer: called on the thread that receives host data.
    void Status(const std::string& text) override;
    void Progress(std::uint64_t bytes) override;
    void Finished(const TransferOutcome& outcome) override;

    // UI sink traffic, on the user-interface thread.
    void ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void StartTimer(unsigned, unsigned) override {}
    void StopTimer(unsigned) override {}

private:
    void ShowPending();
    void OnTransferDone();
    void ShowButton(bool abort);

    FileTransferBlock m_block;
    bool m_macroMode = false;
    bool m_hasOptionsText = false;
    std::string m_optionsText;
    bool m_send = false;
    std::uint64_t m_fileSize = 0;
    bool m_ended = false;
    QPushButton* m_button;
    QLabel* m_bytes;
    QListWidget* m_status;
    QProgressBar* m_bar;
    QCheckBox* m_closeWhenDone;

    mutable std::mutex m_lock; // what the observer hands over
    std::vector<std::string> m_pending;
    std::atomic<std::uint64_t> m_count{0};
    TransferOutcome m_outcome;
};

// The Transfer menu: 4400 runs the transfer dialog and then the progress dialog; 4808 the
// options dialog alone.
void RunFileTransferCommand(QWidget* owner, bool (*policyDisabled)(int code));
void RunTransferSettingsCommand(QWidget* owner);
// A macro's file-transfer record: the progress dialog alone, in macro mode, with the
// record's own settings. IDOK, or 0 when the transfer could not start.
int RunMacroTransfer(QWidget* owner, const FileTransferBlock& block);
