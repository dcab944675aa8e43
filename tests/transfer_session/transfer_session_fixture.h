// A TN3270 session with the session's file transfer installed, connected to a fake host
// that serves a screen with one input field and then the script of each test.
#pragma once

#include "automation/file_transfer.h"
#include "tests/session/session_fixture.h"

#include <condition_variable>
#include <cstring>

// Hears the transfer on the receive thread; the test waits for its end.
class WaitingObserver : public IFileTransferObserver {
public:
    void Status(const std::string& text) override
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_statuses.push_back(text);
    }
    void Finished(const TransferOutcome& outcome) override
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_outcomes.push_back(outcome);
        m_ended.notify_all();
    }
    // Waits for the end of the next transfer not yet waited for.
    bool WaitForEnd(int ms = 60000)
    {
        std::unique_lock<std::mutex> l(m_lock);
        const bool ended = m_ended.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_outcomes.size() > m_waited; });
        m_waited += ended;
        return ended;
    }
    TransferOutcome Outcome()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_outcomes.empty() ? TransferOutcome{} : m_outcomes.back();
    }
    std::size_t Ends()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_outcomes.size();
    }
    std::vector<std::string> Statuses()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_statuses;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ended;
    std::vector<TransferOutcome> m_outcomes;
    std::vector<std::string> m_statuses;
    std::size_t m_waited = 0;
};

class TransferSessionTest : public SessionTest {
protected:
    static constexpr std::size_t kFieldSize = 4096;

    void SetUp() override
    {
        SessionTest::SetUp();
        InstallFileTransferHooks();
        host.BufferedReads(true);
        fakehost::PlainNegotiation(host, "IBM-3278-2");
    }
    void TearDown() override
    {
        FileTransferTimedOut();
        SessionTest::TearDown();
    }

    // TSO, no record options, with or without ASCII and CRLF.
    void Configure(bool text, std::size_t fieldSize = kFieldSize)
    {
        FileTransferBlock& b = Wnd.FileTransfer;
        b = FileTransferBlock{};
        b.TransactionMonitor = 1;
        std::strcpy(b.ProgramName, "IND$FILE");
        std::strcpy(b.HostFileName, "USER.DATA");
        b.Ascii = b.Crlf = text;
        b.StructuredFieldSize = static_cast<std::int32_t>(fieldSize);
        b.Timeout = 30;
    }

    // The screen that unlocks the keyboard, as a whole record.
    static fakehost::Bytes Screen()
    {
        fakehost::Bytes record = fakehost::LogonScreen("READY");
        record.insert(record.end(), {0xFF, 0xEF});
        return record;
    }

    bool ConnectToHost()
    {
        host.Start();
        return Connect(host.Port()) && screens.WaitFor(1) && WaitForKeyboard();
    }

    bool WaitForKeyboard()
    {
        return WaitUntil([] { return UnderHostUpdateLock(Wnd.nKeyboardLock) == 0; }, 30000);
    }

    bool StartTransfer(bool send, const std::string& path)
    {
        FileTransferBlock& b = Wnd.FileTransfer;
        std::snprintf(b.PcFileName, sizeof b.PcFileName, "%s", path.c_str());
        b.Direction = send;
        return StartFileTransfer({send, &observer, nullptr});
    }

    // Starts a transfer and waits for its end: true when it succeeded.
    bool RunTransfer(bool send, const std::string& path)
    {
        return StartTransfer(send, path) && observer.WaitForEnd() && observer.Outcome().success;
    }

    std::string Error()
    {
        std::string error;
        host.Finish(&error, 100);
        return error + " / " + observer.Outcome().message;
    }

    fakehost::FakeTn3270Host host;
    WaitingObserver observer;
    TempDir files; // the PC files alone

};
