/* WinHLLAPI client library of Orvane (libwhlapi32.so).
 *
 * Each emulator instance serves its own Unix socket $XDG_RUNTIME_DIR/orvane/hllapi-<pid>,
 * reachable only by its own user. With one instance running no setting is needed; with
 * several, Connect Presentation Space (1) picks the instance whose session file has the
 * short name given in data byte 0 (the Short Names list of the preferences).
 *
 * Calls are synchronous and serve one thread. Cells cross as one byte each, in the
 * presentation space's own character code. Data buffers: Copy Presentation Space (5)
 * writes rows x columns bytes and a zero (twice the cells with EAB); Copy OIA (13) 103
 * bytes; Get Key (51) 8; Query Window Coordinates (103) 17; Window Status (104) 16 or 20;
 * Copy Presentation Space To String (8), Copy Field To String (34) and Query Sessions (10)
 * at most *length bytes.
 */
#ifndef WHLLAPI_H
#define WHLLAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The classic entry: *position_rc carries the position in and the return code out. Also
 * returns the code. */
int WinHLLAPI(uint16_t* function, uint8_t* data, uint16_t* length, uint16_t* position_rc);

/* Starts Wait (4), Start Host Notification (23), Start Close Intercept (41), Start
 * Keystroke Intercept (50), Send File (90) or Receive File (91) asynchronously. Returns the
 * task number, or 0 when nothing was started; *position_rc holds the return code. */
uint32_t WinHLLAPIAsync(uint16_t* function, uint8_t* data, uint16_t* length, uint16_t* position_rc);

/* Cancels the running asynchronous request of `function`: 0 cancelled, 0xF000 when none of
 * that function was running. */
int WinHLLAPICancelAsyncRequest(uint16_t function);

/* Completions, as the window messages they stand for. */
#define WHLLAPI_MSG_ASYNC 1              /* "WinHLLAPIAsync" */
#define WHLLAPI_MSG_ASYNC_FILE_TRANSFER 2 /* "WinHLLAPIAsyncFileTransfer" */

typedef struct {
    uint32_t message; /* WHLLAPI_MSG_* */
    uint32_t wParam;  /* the task; for a transfer (session letter << 16) | kind */
    uint32_t lParam;  /* function | return code << 16; for a transfer the byte count or code */
} WHLLAPI_ASYNC_MSG;

/* The descriptor to poll for completions; -1 before the first call reached an emulator. */
int WinHLLAPIAsyncFd(void);
/* Takes one completion without blocking: 1 with *msg filled, 0 when none is waiting, -1
 * when the emulator went away. Completions that arrive during a call are kept, so call
 * this until it returns 0 after every call and whenever the descriptor is readable. */
int WinHLLAPIGetAsyncMessage(WHLLAPI_ASYNC_MSG* msg);

/* Closes the connection: what this client holds in the emulator ends. */
void WinHLLAPICleanup(void);

/* Set Session Parameters (9) lives in this library: the data string holds keywords
 * separated by blanks or commas (length bytes); they choose the option word that later
 * calls send. Code 0, or 2 when a keyword is unknown (the known ones still apply).
 *
 *   keyword          option-word bit                     functions     default
 *   BLANKS / NULLS   0x00000004 set by NULLS              5, 8, 34      BLANKS
 *   NOEAB / EAB      0x00000080 set by EAB                5, 8, 15, 33, 34  NOEAB
 *   SRCHALL / SRCHFROM   0x00000800 set by SRCHALL        6, 30         SRCHALL
 *   SRCHFRWD / SRCHBKWD  0x00002000 set by SRCHFRWD       6, 30         SRCHFRWD
 *   FPAUSE / IPAUSE  0x00008000 set by FPAUSE             18            FPAUSE
 *   NOXLATE / XLATE  0x00800000 set by XLATE (PC colours) 5, 8, 34      NOXLATE
 *   HIDE / SHOW      0x08000000 set by SHOW (non-display) 5, 8, 34      HIDE
 *   ESC=c            the escape character, sent as the option word of 3 and 51   '@'
 *   NWAIT / TWAIT / LWAIT   the option word of 4: 0, 60 or 999                 TWAIT
 *   TIMEOUT=n        the option word of 90 and 91 (transfer time-out)           0
 */
#define WHLLAPI_OPT_NULLS 0x00000004u
#define WHLLAPI_OPT_EAB 0x00000080u
#define WHLLAPI_OPT_SRCHALL 0x00000800u
#define WHLLAPI_OPT_SRCHFRWD 0x00002000u
#define WHLLAPI_OPT_FPAUSE 0x00008000u
#define WHLLAPI_OPT_XLATE 0x00800000u
#define WHLLAPI_OPT_SHOW 0x08000000u

#ifdef __cplusplus
}
#endif

#endif
