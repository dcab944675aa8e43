// The 103 bytes of WinHLLAPI Copy OIA: the OIA image in ASCII or in the 3270 OIA code set,
// and the indicator group bytes.
#pragma once

#include "terminal/oia.h"

#include <array>
#include <cstdint>

inline constexpr std::size_t kCopyOiaSize = 103;

std::array<std::uint8_t, kCopyOiaSize> BuildCopyOiaData(const OiaInputs& in, int commCheckCode, bool oiaCodeSet);
