// The data stream's calls into subsystems that live elsewhere: printing, file transfer,
// WinHLLAPI host events, macro key counting and the host wait's updated flag. Each
// subsystem installs its own hooks for its own calls (HookOwner); calls of a subsystem that
// installed nothing go to the base class, which does nothing. Log lines go to the
// diagnostic log.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

class IDataStreamHooks {
public:
    virtual ~IDataStreamHooks() = default;
    // One line of the diagnostic log; called only while tracing (Wnd.bTrace).
    virtual void Log(const std::string& line);
    // SCS printer sessions: one SCS record (the receive thread); the page format of a bind.
    virtual void DecodeSCSData(const std::uint8_t* data, std::size_t length, bool beginJob, bool endJob)
    {
        (void)data; (void)length; (void)beginJob; (void)endJob;
    }
    virtual void LoadForm() {}
    // Printer sessions: false when the print job could not start.
    virtual bool StartPrintJob(bool beginOfJob) { (void)beginOfJob; return true; }
    virtual void FlushPrintBuffer(std::uint32_t address) { (void)address; }
    virtual void FinishPrintRecord(std::uint32_t address, bool endOfJob) { (void)address; (void)endOfJob; }
    // The connection ended (disconnect or host close; any thread): an open print job ends,
    // and a macro that plays or records is stopped on the user-interface thread.
    virtual void ConnectionEnded() {}
    // A file-transfer structured field, from its identifier byte on.
    virtual void ProcessFileTransferSF(const std::uint8_t* field, std::size_t length) { (void)field; (void)length; }
    virtual void SendFileTransferReply() {}
    // The structured-field size of the starting transfer, reported in the DDM query reply.
    virtual std::uint16_t StructuredFieldSize() { return 2048; }
    // A transfer's command is typed and the host has not opened it yet (the query reply then
    // offers the DDM reply, and its Summary lists it).
    virtual bool FileTransferStarting() { return false; }
    virtual void HllapiHostEvent() {}
    virtual void MacroAidKeySent() {}
    // The host applied a record to the presentation space (the host wait's updated flag).
    virtual void HostUpdated() {}
};

// Whose calls a hook is: Log; Printer the SCS and print calls; FileTransfer the transfer
// calls, StructuredFieldSize and FileTransferStarting; Hllapi, Macro and HostWait their one call each.
enum class HookOwner { Log, Printer, FileTransfer, Hllapi, Macro, HostWait, Count };

// Routes each call to the hooks its owner installed.
IDataStreamHooks& DataStreamHooks();
// Installs one subsystem's hooks; nullptr restores the ones that do nothing.
void SetDataStreamHooks(HookOwner owner, IDataStreamHooks* hooks);
// The same hooks for every owner (tests that watch every call).
void SetDataStreamHooks(IDataStreamHooks* hooks);

// Formats and logs one line when tracing; nothing is formatted otherwise.
void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HostLogV(const char* format, va_list args);
// When tracing, logs the first 32 bytes of `data` in hexadecimal, " %.2X" each, 16 a line.
void HostLogBytes(const std::uint8_t* data, std::size_t length);
