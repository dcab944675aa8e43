/*
 * Checks that calls made through the Peers() table act on the presentation space and on Wnd. The
 * fixture fills the table with InstallDataStreamPeers and puts a default HostPeers back
 * afterwards, so no installed entry reaches a later test.
 */
#include "host/data_stream_peers.h"

#include "host/session_peers.h"
#include "host_fixture.h"

namespace {

class Peering : public test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        InstallDataStreamPeers();
        PS.Resize(24, 80);
        PS.Clear(false);
    }
    void TearDown() override
    {
        Peers() = HostPeers();
        HostTest::TearDown();
    }
};

TEST_F(Peering, SessionReachesTheInterpreterThroughItsPeers)
{
    const std::vector<std::uint8_t> write = test::Hex("F5 C3 11 40 C5 C8 C9"), read = test::Hex("F6");
    Peers().Outbound_3270(write.data(), write.size(), false, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&PS.m_pChars[5]), 2), "HI");
    Peers().Outbound_3270(read.data(), read.size(), false, false);
    Peers().AnswerPendingRead(true);
    // 60 is the AID stored by the base SetUp, 40 40 encodes cursor address 0, and C8 C9 are the
    // two characters written at cell 5; the null cells are left out.
    EXPECT_EQ(Sent(), "60 40 40 C8 C9");

    Peers().SetPresentationSize(27, 132);
    EXPECT_EQ(PS.m_nSize, 27u * 132u);
    session.m_nAlternateRowSize = 32;
    Peers().EraseReset(true);
    EXPECT_EQ(PS.m_nRows, 32u);
    PS.m_pChars[3] = 'x';
    Peers().ClearPresentationSpace(false);
    EXPECT_EQ(PS.m_pChars[3], 0);

    Peers().SelectCodePage(10006);
    EXPECT_EQ(Peers().HostToPc(test::Hex("5B C1 00").data(), 3), std::string("\xA3" "A ", 3));
    Peers().SetLastAID(0xF5);
    EXPECT_EQ(Wnd.nLastAid, 0xF5);
}

} // namespace
