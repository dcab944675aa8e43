// Messages and elements of the pool, counted while they live, and their serialized form.
#include "snaclient/fmi.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<std::uint32_t> g_nLive{0};

void PutIndex(std::uint8_t* p, std::uint16_t v) { FmiPut16(p, v); }

} // namespace

extern "C" {

FmiMessage* sepdbubl(uint32_t count)
{
    if (count > FMI_MAX_ELEMENTS)
        return nullptr;
    auto* msg = new (std::nothrow) FmiMessage{};
    if (!msg)
        return nullptr;
    ++g_nLive;
    for (uint32_t i = 0; i < count; ++i)
        if (!sbpibegt(msg)) {
            sepdburl(msg);
            return nullptr;
        }
    return msg;
}

int32_t sepdburl(FmiMessage* msg)
{
    if (!msg)
        return FMI_E_PARAMETER;
    while (msg->first)
        sbpiberl(msg);
    delete msg;
    --g_nLive;
    return FMI_OK;
}

FmiElement* sbpibegt(FmiMessage* msg)
{
    if (!msg || msg->nelem >= FMI_MAX_ELEMENTS)
        return nullptr;
    auto* e = new (std::nothrow) FmiElement{};
    if (!e)
        return nullptr;
    e->startd = 1; // empty: the last index below the first
    FmiElement** link = &msg->first;
    while (*link)
        link = &(*link)->next;
    *link = e;
    ++msg->nelem;
    return e;
}

int32_t sbpiberl(FmiMessage* msg)
{
    if (!msg || !msg->first)
        return FMI_E_PARAMETER;
    FmiElement** link = &msg->first;
    while ((*link)->next)
        link = &(*link)->next;
    delete *link;
    *link = nullptr;
    --msg->nelem;
    return FMI_OK;
}

uint32_t FmiLiveMessages(void) { return g_nLive.load(); }

// Header: 0-3 link (1 when elements follow), 4 count, 5 type, 6 srcl, 7 srcp, 8-9 srci,
// 10 destl, 11 destp, 12-13 desti, 14 qualifier, 15 type, 16 code, 17 subcode, 18 info1,
// 19 info2, 20 rqr, 21 reserved, 22-23 seqno, 24 flags, 25 reserved, 26-27 sense1,
// 28-29 sense2. Element: 0-3 link, 4-5 first data index, 6-7 last data index, 8-276 data.
size_t FmiSerialize(const FmiMessage* msg, uint8_t* out, size_t size)
{
    size_t need = FMI_HEADER_SIZE + size_t(msg->nelem) * FMI_ELEMENT_SIZE;
    if (size < need)
        return 0;
    std::memset(out, 0, need);
    out[3] = msg->first ? 1 : 0;
    out[4] = msg->nelem;
    out[5] = msg->msgtype;
    out[6] = msg->srcl;
    out[7] = msg->srcp;
    PutIndex(out + 8, msg->srci);
    out[10] = msg->destl;
    out[11] = msg->destp;
    PutIndex(out + 12, msg->desti);
    const uint8_t rest[] = {msg->qualifier, msg->type,  msg->code,     msg->subcode,  msg->info1,
                            msg->info2,     msg->rqr,   msg->reserved, msg->seqno[0], msg->seqno[1],
                            msg->flags,     0,          msg->sense1[0], msg->sense1[1], msg->sense2[0],
                            msg->sense2[1]};
    std::memcpy(out + 14, rest, sizeof rest);
    uint8_t* p = out + FMI_HEADER_SIZE;
    for (const FmiElement* e = msg->first; e; e = e->next, p += FMI_ELEMENT_SIZE) {
        p[3] = e->next ? 1 : 0;
        PutIndex(p + 4, e->startd);
        PutIndex(p + 6, e->endd);
        std::memcpy(p + 8, e->data, FMI_ELEMENT_DATA);
    }
    return need;
}

FmiMessage* FmiDeserialize(const uint8_t* in, size_t length)
{
    if (length < FMI_HEADER_SIZE || length != FMI_HEADER_SIZE + size_t(in[4]) * FMI_ELEMENT_SIZE)
        return nullptr;
    FmiMessage* msg = sepdbubl(in[4]);
    if (!msg)
        return nullptr;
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
    std::memcpy(msg->seqno, in + 22, 2);
    msg->flags = in[24];
    std::memcpy(msg->sense1, in + 26, 2);
    std::memcpy(msg->sense2, in + 28, 2);
    const uint8_t* p = in + FMI_HEADER_SIZE;
    for (FmiElement* e = msg->first; e; e = e->next, p += FMI_ELEMENT_SIZE) {
        e->startd = FmiGet16(p + 4);
        e->endd = FmiGet16(p + 6);
        std::memcpy(e->data, p + 8, FMI_ELEMENT_DATA);
    }
    return msg;
}

} // extern "C"
