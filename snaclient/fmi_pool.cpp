// Messages and elements of the pool, counted while they live, and their serialized form.
#include "snaclient/fmi.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// Allocates messages and their linked elements on the heap and converts them to and from the flat
// serialized form. The counter rises when a message is made and falls when it is released, so a
// nonzero value at the end shows a message still held. Elements are not counted apart.
std::atomic<std::uint32_t> g_nLive{0};

} // namespace

extern "C" {

FmiMessage* sepdbubl(uint32_t count)
{
    if (count > FMI_MAX_ELEMENTS)
        return nullptr;
    auto* msg = new (std::nothrow) FmiMessage{};
    if (!msg)
        return nullptr;
    // Counted before the elements are added, so that the release on a failed element takes back
    // exactly this one.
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
    // nelem is 8 bits wide; a 256th element would wrap it to 0 while the list went on growing.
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

size_t FmiSerialize(const FmiMessage* msg, uint8_t* out, size_t size)
{
    const size_t need = FmiSerializedSize(msg);
    if (size < need)
        return 0;
    FmiWriteSerialized(msg, out);
    return need;
}

FmiMessage* FmiDeserialize(const uint8_t* in, size_t length)
{
    if (length < FMI_HEADER_SIZE)
        return nullptr;
    // The count byte sizes the new message, then FmiReadSerialized checks it against the length: a
    // count of 1 needs exactly 30 + 277 = 307 bytes.
    FmiMessage* msg = sepdbubl(in[4]);
    if (msg && !FmiReadSerialized(in, length, msg)) {
        sepdburl(msg);
        return nullptr;
    }
    return msg;
}

} // extern "C"
