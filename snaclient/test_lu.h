/* The scripted test LU: a link whose far end is the test program. Messages the emulator
   sends to a test LU are queued in their serialized form; the test injects serialized
   messages as if the far end had sent them. */
#ifndef ORVANE_SNACLIENT_TEST_LU_H
#define ORVANE_SNACLIENT_TEST_LU_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Delivers a serialized message to the emulator's receive routine; 0 on success. */
int32_t snatest_inject(const uint8_t* data, size_t length);
/* The next message the emulator sent to a test LU into `out`; its length, 0 when none came
   within `timeoutMs` (or `size` is too small). */
size_t snatest_take_sent(uint8_t* out, size_t size, uint32_t timeoutMs);
/* Waits until every injected message has been through the receive routine; 0 when idle. */
int32_t snatest_wait_idle(uint32_t timeoutMs);

#ifdef __cplusplus
}

#include "snaclient/client.h"

#include <memory>

namespace snaclient {
std::unique_ptr<CLuLink> MakeTestLuLink(ILinkSink& sink, const LuConfig& config, std::size_t slot);
}
#endif

#endif
