// The data stream's side of the session for the key-action tests: it records the inbound
// records that the data stream sends. Kept apart from the session class's header.
#pragma once

#include <cstdint>
#include <vector>

using SentRecords = std::vector<std::vector<std::uint8_t>>;

// Installs the recording host with the given session state; nullptr uninstalls it.
void InstallRecordingHost(SentRecords* sent, std::uint32_t sessionState);
void SetRecordingHostState(std::uint32_t sessionState);
