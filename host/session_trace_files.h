// The session trace files in the state folder: the binary trace of every record sent and
// received, and on TN3270 connections the text trace with hex dumps. Both are 0600, held
// under an exclusive advisory lock and kept open while tracing; one lock orders the records
// of every thread, and each record is one write to each file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IHostSession;

// "<session title without its extension>.trc", "orvane.trc" without a session file.
std::string BinaryTraceFileName();
// "TN_<session title without its extension>.trc".
std::string TextTraceFileName();

// The Trace command and the start-up switch: the trace files and the diagnostic log.
void StartTrace();
// Closes both traces and the diagnostic log.
void StopTrace();
// The Trace command (4303): starts or stops, then marks the configuration modified.
void TraceCommand();

// Create the trace afresh and write its first records; false (after box 10918) when the
// file cannot be created or another writer holds it.
bool OpenTraceFile();
bool OpenTNTraceFile();
void CloseTraceFile();
void CloseTNTraceFile();
// Closes the traces and reopens those that were on under the current session's name.
void ReopenTraces();

void WriteTraceRecord(std::uint32_t type, const std::uint8_t* data, std::size_t length);
// A TRACE_GEOMETRY record of `session`'s sizes.
void WriteTraceGeometry(const IHostSession& session);

// Installs the writer as SessionTrace() and the ReopenTraces and CreateTracePlayback peers.
void InstallSessionTraces();
