// The IND$FILE command typed on the host screen for a transfer.
#pragma once

#include "automation/file_transfer_block.h"

#include <optional>
#include <string>

// The command for a send (PUT) or receive (GET) with the options of the block, or with
// `optionsText` unchanged in their place when one is given. Nothing when a name, the
// program or the option text holds a control character (one that could end the command
// line and start another).
std::optional<std::string> BuildTransferCommand(const FileTransferBlock& block, bool send,
                                                const std::string* optionsText = nullptr);

// Whether the text holds a byte below 0x20 or DEL.
bool HasControlCharacter(const std::string& text);
