// Shared pieces of the WinHLLAPI functions: the connection rule, positions, replies and
// the functions of each group (hllapi_screen_functions.cpp, hllapi_host_functions.cpp).
#pragma once

#include "automation/hllapi_server.h"

#include <string>
#include <vector>

namespace hllapi_fn {

// Option-word bits the functions read.
enum : std::uint32_t {
    kOptNullAsZero = 0x4,
    kOptEab = 0x80,
    kOptSearchAll = 0x800,
    kOptSearchForward = 0x2000,
    kOptPauseIgnoresHost = 0x8000,
    kOptPcColour = 1u << 23,
    kOptNonDisplay = 1u << 27,
};

bool Connected();
bool BadPosition(std::uint32_t position);
hllapi::Reply Code(std::int32_t code);
// The request's data padded with zeros to at least `size` bytes.
std::vector<std::uint8_t> DataOf(const hllapi::Request& r, std::size_t size = 0);
// The string of a copy-in function: up to length bytes or its terminating zero.
std::string StringOf(const hllapi::Request& r);
void Trace(const std::string& line);

// A wait whose reply comes when `done` yields it, or at the deadline from `expired`.
HllapiPoll WaitUntil(std::chrono::milliseconds limit, std::function<std::optional<std::int32_t>()> done,
                     std::function<std::int32_t()> expired);

// Each group's dispatch; nullopt when the function is not in that group.
std::optional<HllapiOutcome> RunScreenFunction(CHllapiServer& server, HllapiClient client, const hllapi::Request& r);
std::optional<HllapiOutcome> RunHostFunction(CHllapiServer& server, HllapiClient client, const hllapi::Request& r);

} // namespace hllapi_fn

// The short name letter of the current session file ("Short Names"), or 0.
char HllapiShortName();
