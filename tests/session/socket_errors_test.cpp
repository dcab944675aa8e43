/*
 * Checks the two steps from a failed socket or lookup call to its message: an errno or resolver
 * code becomes a Winsock number, and that number selects a message id. The errno pairs are rows
 * run through one parameterised test, while lookup failures, further Winsock numbers and the names
 * for close errors have tests of their own. The functions are called without any setup.
 */
#include "host/socket_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

namespace {

struct ErrnoCase {
    int err;
    int winsock;
    unsigned message;
};

class ErrnoMessages : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoMessages, MapToTheWinsockNumberAndItsMessage)
{
    // The number is checked apart from the message because messages can be shared: EHOSTUNREACH
    // gives 10065 and ECONNRESET gives 10054, yet both end at 10206.
    EXPECT_EQ(WinsockErrorFromErrno(GetParam().err), GetParam().winsock);
    EXPECT_EQ(WinsockMessageId(WinsockErrorFromErrno(GetParam().err)), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrnoMessages,
    ::testing::Values(ErrnoCase{ECONNREFUSED, 10061, 10220}, ErrnoCase{ETIMEDOUT, 10060, 10223},
                      ErrnoCase{ENETUNREACH, 10051, 10222}, ErrnoCase{EADDRINUSE, 10048, 10217},
                      ErrnoCase{EADDRNOTAVAIL, 10049, 10219}, ErrnoCase{EAFNOSUPPORT, 10047, 10211},
                      ErrnoCase{EMFILE, 10024, 10212}, ErrnoCase{ENOBUFS, 10055, 10213},
                      ErrnoCase{EPROTONOSUPPORT, 10043, 10214}, ErrnoCase{EPROTOTYPE, 10041, 10216},
                      ErrnoCase{ESOCKTNOSUPPORT, 10044, 10215}, ErrnoCase{EALREADY, 10037, 10218},
                      ErrnoCase{EINPROGRESS, 10036, 10204}, ErrnoCase{EISCONN, 10056, 10221},
                      ErrnoCase{ENETDOWN, 10050, 10208}, ErrnoCase{EHOSTUNREACH, 10065, 10206},
                      ErrnoCase{ECONNRESET, 10054, 10206}));

TEST(SocketErrors, LookupFailuresMapToTheirMessages)
{
    EXPECT_EQ(WinsockMessageId(WinsockErrorFromLookup(EAI_NONAME, 0)), 10201u);
    EXPECT_EQ(WinsockMessageId(WinsockErrorFromLookup(EAI_AGAIN, 0)), 10209u);
    EXPECT_EQ(WinsockMessageId(WinsockErrorFromLookup(EAI_FAIL, 0)), 10210u);
    EXPECT_EQ(WinsockMessageId(WinsockErrorFromLookup(EAI_NODATA, 0)), 10224u);
    EXPECT_EQ(WinsockMessageId(WinsockErrorFromLookup(EAI_FAMILY, 0)), 10211u);
    // EAI_SYSTEM says that the cause is in errno, so here the second argument decides:
    // ECONNREFUSED gives 10061, as in the errno table.
    EXPECT_EQ(WinsockErrorFromLookup(EAI_SYSTEM, ECONNREFUSED), 10061);
}

TEST(SocketErrors, TheRestOfTheMessageTable)
{
    // The unlisted number 12345 and the value 0 still get an id, 10206.
    const std::pair<int, unsigned> rest[] = {{10093, 10207}, {10091, 10202}, {10092, 10203}, {10067, 10205},
                                             {11003, 10210}, {12345, 10206}, {0, 10206}};
    for (auto [winsock, message] : rest)
        EXPECT_EQ(WinsockMessageId(winsock), message) << winsock;
}

TEST(SocketErrors, CloseErrorNames)
{
    EXPECT_STREQ(CloseErrorName(10038), "WSAENOTSOCK");
    EXPECT_STREQ(CloseErrorName(10004), "WSAEINTR");
    // 10061 has a message id but no close name, so the fallback text comes back.
    EXPECT_STREQ(CloseErrorName(10061), "undefined");
}

} // namespace
