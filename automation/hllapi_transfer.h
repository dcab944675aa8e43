// WinHLLAPI Send File (90) and Receive File (91) through the session's file transfer.
#pragma once

#include "automation/hllapi_server.h"
#include "automation/transfer_engine.h"

namespace hllapi_fn {
HllapiOutcome TransferFile(CHllapiServer& server, HllapiClient client, const hllapi::Request& r, bool receive);
}

// The code of a transfer that could not start, from its error id: 305 PC file, 308 memory,
// 27 abort or time-out, else 9.
std::int32_t HllapiTransferStartCode(unsigned errorId);
// The code of a transfer that ended: 3 (synchronous) or 0 (completion) on success, 27 when
// it was aborted or timed out, 9 for every other failure.
std::int32_t HllapiTransferEndCode(const TransferOutcome& outcome, bool synchronous);

// Cancel of `client`'s asynchronous transfer: it stops and the client hears 27 at once.
std::int32_t CancelHllapiTransfer(CHllapiServer& server, HllapiClient client, bool receive);
// The WinHLLAPI transfer is stopped unless it has ended already.
void StopHllapiTransfer();
