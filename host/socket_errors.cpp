/*
 * Translates errno values and getaddrinfo results into Winsock numbers, and Winsock numbers into
 * message ids. Each step is a linear search in a constant table of number pairs, so the lookups
 * share no changing state. A failure is first reduced to a Winsock number, which callers pass
 * around, and becomes a message id only when the box is shown.
 */
#include "host/socket_errors.h"

#include "host/session_messages.h"
#include "platform/ui_sink.h"

#include <cerrno>
#include <netdb.h>

namespace {

struct Pair {
    int from, to;
};

// Several errno values may share one number: EMFILE and ENFILE both give 10024, ECONNRESET and
// EPIPE both give 10054.
const Pair kErrno[] = {
    {EINTR, 10004},         {EBADF, 10009},           {EACCES, 10013},         {EFAULT, 10014},
    {EINVAL, 10022},        {EMFILE, 10024},          {ENFILE, 10024},         {EWOULDBLOCK, 10035},
    {EINPROGRESS, 10036},   {EALREADY, 10037},        {ENOTSOCK, 10038},       {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},      {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},   {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},    {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},       {ENETUNREACH, 10051},
    {ENETRESET, 10052},     {ECONNABORTED, 10053},    {ECONNRESET, 10054},     {EPIPE, 10054},
    {ENOBUFS, 10055},       {ENOMEM, 10055},          {EISCONN, 10056},        {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},     {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},   {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

const Pair kLookup[] = {
    {EAI_NONAME, 11001}, {EAI_AGAIN, 11002},  {EAI_FAIL, 11003},      {EAI_NODATA, 11004},
    {EAI_ADDRFAMILY, 11004}, {EAI_FAMILY, 10047}, {EAI_SOCKTYPE, 10044}, {EAI_MEMORY, 10055},
    {EAI_SERVICE, 10109},
};

const Pair kMessages[] = {
    {11001, 10201}, {11004, 10224}, {10093, 10207}, {10091, 10202}, {10092, 10203}, {10036, 10204},
    {10050, 10208}, {11002, 10209}, {11003, 10210}, {10047, 10211}, {10024, 10212}, {10055, 10213},
    {10043, 10214}, {10041, 10216}, {10044, 10215}, {10048, 10217}, {10037, 10218}, {10049, 10219},
    {10061, 10220}, {10056, 10221}, {10051, 10222}, {10060, 10223}, {10067, 10205},
};

// The first matching pair wins, and a key without a pair gives the fallback, so no lookup fails.
template <std::size_t N>
int Find(const Pair (&table)[N], int key, int fallback)
{
    for (const auto& p : table)
        if (p.from == key)
            return p.to;
    return fallback;
}

} // namespace

// An unlisted errno keeps its own value above 10000. Zero gives 10000, not 0, so callers test for
// success first.
int WinsockErrorFromErrno(int err) { return Find(kErrno, err, 10000 + err); }

int WinsockErrorFromLookup(int gaiCode, int err)
{
    // EAI_SYSTEM means the cause is in errno, so the caller must read errno straight after
    // getaddrinfo.
    if (gaiCode == EAI_SYSTEM)
        return WinsockErrorFromErrno(err);
    return Find(kLookup, gaiCode, 11003);
}

// A refused connect, for example, arrives as ECONNREFUSED, becomes 10061 and shows message 10220.
unsigned WinsockMessageId(int winsockError) { return unsigned(Find(kMessages, winsockError, 10206)); }

void ShowWinsockError(int winsockError) { SessionBox(MB_OK | MB_ICONSTOP, WinsockMessageId(winsockError)); }

const char* CloseErrorName(int winsockError)
{
    switch (winsockError) {
    case 10093: return "WSANOTINITIALISED";
    case 10050: return "WSAENETDOWN";
    case 10038: return "WSAENOTSOCK";
    case 10036: return "WSAEINPROGRESS";
    case 10004: return "WSAEINTR";
    case 10035: return "WSAEWOULDBLOCK";
    default: return "undefined";
    }
}
