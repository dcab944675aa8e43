/* The FMI interface of the SNA client: message and element layout, the constants the
   emulator and the client share, the receive-routine signature and the entry points.
   In memory the links are native pointers; the fixed serialized form (FmiSerialize) is
   what traces, playback and the scripted test LU exchange. Plain C. */
#ifndef ORVANE_SNACLIENT_FMI_H
#define ORVANE_SNACLIENT_FMI_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FMI_HEADER_SIZE 30   /* serialized message header */
#define FMI_ELEMENT_SIZE 277 /* serialized element: 8-byte header and the data */
#define FMI_ELEMENT_DATA 269 /* data bytes of an element, addressed from index 0 */
#define FMI_RU_START 13      /* index of the first RU byte in an outbound data element */
#define FMI_RU_PER_ELEMENT 256
#define FMI_MAX_ELEMENTS 255

/* message types */
#define FMI_OPEN 0x01
#define FMI_CLOSE 0x02
#define FMI_DATA 0x20
#define FMI_STATUS_CONTROL 0x21

/* qualifiers */
#define FMI_Q_REQUEST 1     /* open, close */
#define FMI_Q_RESPONSE_OK 2 /* open; close response */
#define FMI_Q_ERROR 3       /* open error response */
#define FMI_Q_CONFIRM 4     /* open (PLU) confirm */
#define FMI_Q_SC_RESPONSE 1 /* status-control response */
#define FMI_Q_SC_REQUEST 2  /* status-control request */
#define FMI_Q_SC_STATUS 5   /* session status */
#define FMI_Q_LU_LU 0       /* data: LU-LU flow */
#define FMI_Q_SSCP_LU 1     /* data: SSCP-LU flow */

/* types */
#define FMI_T_SSCP 1
#define FMI_T_PLU 2
#define FMI_T_POSITIVE 2 /* status-control response */
#define FMI_T_NEGATIVE 3

/* data flags */
#define FMI_F_FIRST 0x40
#define FMI_F_LAST 0x20
#define FMI_F_BRACKET 0x08
#define FMI_F_CHAIN_LATCH 0x02
#define FMI_F_ANSWER 0x01

/* status-control request codes the link carries */
#define FMI_SC_SIGNAL 0x12

/* session status codes (code) and sub-codes (subcode) */
#define FMI_SS_PU 1
#define FMI_SS_PUACT 3
#define FMI_SS_PUINAC 16
#define FMI_SS_LUINAC 17
#define FMI_SS_LINERR 2
#define FMI_SS_LUACT 5
#define FMI_SS_LUREAC 6
#define FMI_SS_BETB 7

/* close (PLU) reasons (code) */
#define FMI_CL_NORMAL 1
#define FMI_CL_LNKERR 6

/* the emulator's partner number */
#define FMI_EMULATOR_PARTNER 0x12

/* Open (SSCP) error return codes (first sense word) */
#define FMI_OPEN_RETRY 0x0000
#define FMI_OPEN_NOT_VERIFIED 0x0053
#define FMI_OPEN_ALREADY_OPEN 0x0055
#define FMI_OPEN_NO_FREE_LU 0x0057
#define FMI_OPEN_NO_CONTROL_BLOCK 0x0812
#define FMI_OPEN_ACTIVATING 0x1009
#define FMI_OPEN_LINK_INACTIVE 0x100B

/* Open (PLU) confirm: byte offsets in the first element */
#define FMI_CONFIRM_CHAINING 9
#define FMI_CONFIRM_BRACKETS 16
#define FMI_CONFIRM_BETWEEN_BRACKETS 17
#define FMI_CONFIRM_SEND_RU 25 /* 16-bit big-endian */
#define FMI_CONFIRM_RECV_RU 27 /* 16-bit big-endian */
#define FMI_CONFIRM_LU_TYPE 29
#define FMI_CONFIRM_SIZES 46   /* basic rows, columns, alternate rows, columns */
#define FMI_CONFIRM_LENGTH 50

/* configuration record: the block begins with a pointer to the LU data */
#define FMI_CR_DISPLAY_COUNT 68
#define FMI_CR_DISPLAY_TABLE 70
#define FMI_CR_PRINTER_COUNT 224
#define FMI_CR_PRINTER_TABLE 226
#define FMI_CR_ENTRY_SIZE 15
#define FMI_CR_ENTRY_TYPE 9 /* 16-bit LU type in an entry */
#define FMI_CR_MAX_DISPLAYS 10
#define FMI_CR_MAX_PRINTERS 64
#define FMI_LU_DISPLAY 2
#define FMI_LU_PRINTER 4
#define FMI_CR_SIZE_RETURNED 4 /* sepdcrec's answer to the size query */

/* return codes of the entry points */
#define FMI_OK 0
#define FMI_E_STATE 1     /* not initialised, or initialised twice */
#define FMI_E_PARAMETER 2
#define FMI_E_NO_MESSAGE 3
#define FMI_E_CONFIG 5    /* configuration file missing or without LUs */

typedef struct FmiElement {
    struct FmiElement* next;
    uint16_t startd; /* index of the first data byte */
    uint16_t endd;   /* index of the last data byte */
    uint8_t data[FMI_ELEMENT_DATA];
} FmiElement;

typedef struct FmiMessage {
    FmiElement* first;
    uint8_t nelem;
    uint8_t msgtype;
    uint8_t srcl, srcp; /* origin locality and partner */
    uint16_t srci;      /* origin index */
    uint8_t destl, destp;
    uint16_t desti;
    uint8_t qualifier;
    uint8_t type;
    uint8_t code;    /* status-control request, session status, close reason */
    uint8_t subcode;
    uint8_t info1, info2;
    uint8_t rqr;     /* status-control request: 1 asks for an acknowledgement */
    uint8_t reserved;
    uint8_t seqno[2];  /* big-endian */
    uint8_t flags;
    uint8_t sense1[2]; /* big-endian */
    uint8_t sense2[2];
} FmiMessage;

static inline uint16_t FmiGet16(const uint8_t* p) { return (uint16_t)((p[0] << 8) | p[1]); }
static inline void FmiPut16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

/* Turns a message round: origin and destination change places. */
static inline void FmiSwapAddresses(FmiMessage* m)
{
    uint8_t l = m->srcl, p = m->srcp;
    uint16_t i = m->srci;
    m->srcl = m->destl;
    m->srcp = m->destp;
    m->srci = m->desti;
    m->destl = l;
    m->destp = p;
    m->desti = i;
}

/* The receive routine: called on the client's thread, never from inside an entry point,
   once for each message waiting; it fetches the message with sbpurcvx. */
typedef int (*FmiReceiveRoutine)(void);

/* a1 the application name, a2 the configuration file (NULL: the user's, else the
   machine's), a3 and a4 reserved; the work area and cells are the caller's. 0 is success. */
int32_t sbpuinit_dll(const char* a1, const char* a2, void* a3, void* workArea, void* a4, uint32_t* c1,
                     uint32_t* c2, uint32_t* c3, uint32_t* c4, uint32_t* c5);
/* Stops and joins the client's threads; messages still queued are freed. */
int32_t sbputerm(void);
/* Appends an element to `msg`; the element, or NULL. */
FmiElement* sbpibegt(FmiMessage* msg);
/* Releases the last element of `msg`. */
int32_t sbpiberl(FmiMessage* msg);
/* The next received message into *msg; *waiting the number still queued. 0 is success. */
int32_t sbpurcvx(FmiMessage** msg, uint32_t* waiting, uint32_t reserved);
/* Sends `msg`, which the client owns afterwards (also on failure). */
int32_t sbpusend(FmiMessage* msg);
/* Registers the receive routine; 0 is success. */
int32_t sepdrout(FmiReceiveRoutine routine);
/* Releases a message and its elements. */
int32_t sepdburl(FmiMessage* msg);
/* A new zeroed message with `count` elements; NULL when none can be had. */
FmiMessage* sepdbubl(uint32_t count);
/* The configuration record: with no block, *out the size and the answer 4; else the record
   into `block` (size bytes), *out its length and 0. */
int32_t sepdcrec(void* block, uint32_t size, uint32_t* out);

/* The text of a return-code pair into `buffer`; its length. */
int32_t GetFmiReturnCode(uint32_t primary, uint32_t secondary, uint32_t size, char* buffer);

/* The serialized form. Header: 0-3 link (1 when elements follow), 4 count, 5 type, 6 srcl,
   7 srcp, 8-9 srci, 10 destl, 11 destp, 12-13 desti, 14 qualifier, 15 type, 16 code,
   17 subcode, 18 info1, 19 info2, 20 rqr, 21 reserved, 22-23 seqno, 24 flags, 25 reserved,
   26-27 sense1, 28-29 sense2. Element: 0-3 link, 4-5 first data index, 6-7 last data index,
   8-276 data. The emulator reads and writes it without the client library. */
static inline size_t FmiSerializedSize(const FmiMessage* msg)
{
    return FMI_HEADER_SIZE + (size_t)msg->nelem * FMI_ELEMENT_SIZE;
}

/* Writes `msg` in the serialized form to `out` (FmiSerializedSize bytes). */
static inline void FmiWriteSerialized(const FmiMessage* msg, uint8_t* out)
{
    const FmiElement* e;
    uint8_t* p = out + FMI_HEADER_SIZE;
    memset(out, 0, FmiSerializedSize(msg));
    out[3] = msg->first ? 1 : 0;
    out[4] = msg->nelem;
    out[5] = msg->msgtype;
    out[6] = msg->srcl;
    out[7] = msg->srcp;
    FmiPut16(out + 8, msg->srci);
    out[10] = msg->destl;
    out[11] = msg->destp;
    FmiPut16(out + 12, msg->desti);
    out[14] = msg->qualifier;
    out[15] = msg->type;
    out[16] = msg->code;
    out[17] = msg->subcode;
    out[18] = msg->info1;
    out[19] = msg->info2;
    out[20] = msg->rqr;
    out[21] = msg->reserved;
    memcpy(out + 22, msg->seqno, 2);
    out[24] = msg->flags;
    memcpy(out + 26, msg->sense1, 2);
    memcpy(out + 28, msg->sense2, 2);
    for (e = msg->first; e; e = e->next, p += FMI_ELEMENT_SIZE) {
        p[3] = e->next ? 1 : 0;
        FmiPut16(p + 4, e->startd);
        FmiPut16(p + 6, e->endd);
        memcpy(p + 8, e->data, FMI_ELEMENT_DATA);
    }
}

/* Reads a serialized form into `msg`, whose `msg->nelem` elements are already linked;
   0 when `length` is not that of a message with that many elements. */
static inline int FmiReadSerialized(const uint8_t* in, size_t length, FmiMessage* msg)
{
    FmiElement* e;
    const uint8_t* p = in + FMI_HEADER_SIZE;
    if (length < FMI_HEADER_SIZE || in[4] != msg->nelem || length != FmiSerializedSize(msg))
        return 0;
    msg->msgtype = in[5];
    msg->srcl = in[6];
    msg->srcp = in[7];
    msg->srci = FmiGet16(in + 8);
    msg->destl = in[10];
    msg->destp = in[11];
    msg->desti = FmiGet16(in + 12);
    msg->qualifier = in[14];
    msg->type = in[15];
    msg->code = in[16];
    msg->subcode = in[17];
    msg->info1 = in[18];
    msg->info2 = in[19];
    msg->rqr = in[20];
    msg->reserved = in[21];
    memcpy(msg->seqno, in + 22, 2);
    msg->flags = in[24];
    memcpy(msg->sense1, in + 26, 2);
    memcpy(msg->sense2, in + 28, 2);
    for (e = msg->first; e; e = e->next, p += FMI_ELEMENT_SIZE) {
        e->startd = FmiGet16(p + 4);
        e->endd = FmiGet16(p + 6);
        memcpy(e->data, p + 8, FMI_ELEMENT_DATA);
    }
    return 1;
}

/* The serialized form: the bytes written (0 when `size` is too small). FmiDeserialize makes a
   pool message of it (NULL on a malformed form). */
size_t FmiSerialize(const FmiMessage* msg, uint8_t* out, size_t size);
FmiMessage* FmiDeserialize(const uint8_t* in, size_t length);
/* Messages of the pool not yet released. */
uint32_t FmiLiveMessages(void);

#ifdef __cplusplus
}
#endif

#endif
