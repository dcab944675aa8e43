/*
 * Drives the client's exported calls directly: the message pool and its byte form, the
 * configuration record, start and termination, the error texts, and the symbols the bridge library
 * exports. The TestLu cases start the client from ini text; for LUs with Link=test the test is the
 * far end: serialized messages go in through snatest_inject, and those the emulator sends come out
 * through snatest_take_sent. What reaches the routine is awaited with WaitFor and read by arrival
 * order with At. Live messages are counted across the whole pool, so the cases compare against a
 * starting value or zero.
 */
#include "client_fixture.h"

#include "fake_tn3270_host.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <set>

using namespace fakehost;

namespace {

const char kTwoTestLus[] = "[LU 1]\nName=TESTLU1\nType=display\nLink=test\n"
                           "[LU 2]\nName=TESTPR1\nType=printer\nLink=test\n";

TEST(FmiMessages, SerializedFormKeepsHeaderAndElementsAndThePoolCountsLiveOnes)
{
    std::uint32_t before = FmiLiveMessages();
    FmiMessage* m = sepdbubl(2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(FmiLiveMessages(), before + 1);
    m->msgtype = FMI_DATA;
    m->srcp = FMI_EMULATOR_PARTNER;
    m->desti = 0x0102;
    FmiPut16(m->seqno, 0x1234);
    FmiPut16(m->sense1, 0x0835);
    m->flags = 0x62;
    m->first->next->data[FMI_RU_START] = 0xF5;
    m->first->next->startd = FMI_RU_START;
    // endd is the index of the last byte, not one past it, so equal start and end mean one byte of
    // data.
    m->first->next->endd = FMI_RU_START;
    Bytes out(FMI_HEADER_SIZE + 2 * FMI_ELEMENT_SIZE);
    ASSERT_EQ(FmiSerialize(m, out.data(), out.size()), out.size());
    EXPECT_EQ(FmiSerialize(m, out.data(), out.size() - 1), 0u);
    EXPECT_EQ(out[4], 2);
    EXPECT_EQ(out[5], FMI_DATA);
    // Two-byte fields go out high byte first: desti 0x0102 becomes 01 02 here, and seqno 0x1234
    // becomes 12 34 at offset 22.
    EXPECT_EQ(out[12], 0x01);
    EXPECT_EQ(out[13], 0x02);
    EXPECT_EQ(out[22], 0x12);
    EXPECT_EQ(out[23], 0x34);
    EXPECT_EQ(out[24], 0x62);
    EXPECT_EQ(out[26], 0x08);
    EXPECT_EQ(out[27], 0x35);
    FmiMessage* back = FmiDeserialize(out.data(), out.size());
    ASSERT_NE(back, nullptr);
    Bytes again(out.size());
    FmiSerialize(back, again.data(), again.size());
    EXPECT_EQ(again, out);
    EXPECT_EQ(FmiDeserialize(out.data(), out.size() - 1), nullptr) << "a form whose length disagrees";
    sepdburl(m);
    sepdburl(back);
    EXPECT_EQ(FmiLiveMessages(), before);
    EXPECT_EQ(sepdbubl(FMI_MAX_ELEMENTS + 1), nullptr);
}

using TestLu = ClientFixture;

TEST_F(TestLu, RecordTablesHoldTerminatedNamesAndTypesAndPrintersFollowTheirCount)
{
    std::string ini;
    // Twelve displays are two more than the record's table takes. They carry no Type line, and
    // DISPLAY0's entry below shows that this means a display.
    for (int i = 0; i < 12; ++i)
        ini += "[LU " + std::to_string(i + 1) + "]\nName=DISPLAY" + std::to_string(i) + "\nLink=test\n";
    ini += "[LU 13]\nName=PRINTER1\nType=printer\nLink=test\n[LU 14]\nName=LONGPRINTERNAME\nType=Printer\n";
    ASSERT_EQ(Start(ini), FMI_OK);
    std::uint32_t size = 0;
    ASSERT_EQ(sepdcrec(nullptr, 0, &size), FMI_CR_SIZE_RETURNED);
    const std::size_t head = sizeof(void*);
    // The size grows with the printers alone: their table starts at a fixed offset after the
    // display table, so it is pointer, offset and two entries however many displays there are.
    ASSERT_EQ(size, head + FMI_CR_PRINTER_TABLE + 2 * FMI_CR_ENTRY_SIZE);
    std::vector<std::uint8_t> record(size);
    std::uint32_t length = 0;
    EXPECT_EQ(sepdcrec(record.data(), size - 1, &length), FMI_E_PARAMETER) << "a block too small";
    ASSERT_EQ(sepdcrec(record.data(), size, &length), FMI_OK);
    const std::uint8_t* data = record.data() + head;
    std::uint16_t displays, printers, type;
    std::memcpy(&displays, data + FMI_CR_DISPLAY_COUNT, 2);
    std::memcpy(&printers, data + FMI_CR_PRINTER_COUNT, 2);
    EXPECT_EQ(displays, FMI_CR_MAX_DISPLAYS) << "the display table holds ten";
    // Type=printer and Type=Printer both count, so the case of the word does not matter.
    EXPECT_EQ(printers, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(data + FMI_CR_DISPLAY_TABLE), "DISPLAY0");
    std::memcpy(&type, data + FMI_CR_DISPLAY_TABLE + FMI_CR_ENTRY_TYPE, 2);
    EXPECT_EQ(type, FMI_LU_DISPLAY);
    const char* second = reinterpret_cast<const char*>(data + FMI_CR_PRINTER_TABLE + FMI_CR_ENTRY_SIZE);
    EXPECT_STREQ(second, "LONGPRIN") << "names are cut to fit and terminated";
    std::memcpy(&type, data + FMI_CR_PRINTER_TABLE + FMI_CR_ENTRY_SIZE + FMI_CR_ENTRY_TYPE, 2);
    EXPECT_EQ(type, FMI_LU_PRINTER);
}

TEST_F(TestLu, InitReadsTheIniAndTheRecordAndRefusesAConfigurationWithoutLus)
{
    std::uint32_t c[5] = {};
    EXPECT_EQ(sbpuinit_dll("Orvane", WriteConfig("[Other]\nName=X\n").c_str(), nullptr, workArea, nullptr, &c[0],
                           &c[1], &c[2], &c[3], &c[4]),
              FMI_E_CONFIG);
    // The refused attempt above leaves the client uninitialised, otherwise this start would get
    // FMI_E_STATE like the one after it.
    ASSERT_EQ(Start(kTwoTestLus), FMI_OK);
    EXPECT_EQ(Start(kTwoTestLus), FMI_E_STATE) << "a second initialisation";
    std::uint32_t size = 0;
    ASSERT_EQ(sepdcrec(nullptr, 0, &size), FMI_CR_SIZE_RETURNED);
    std::vector<std::uint8_t> block(size);
    std::uint32_t length = 0;
    ASSERT_EQ(sepdcrec(block.data(), size, &length), FMI_OK);
    EXPECT_EQ(length, size);
    std::uint8_t* lu = nullptr;
    std::memcpy(&lu, block.data(), sizeof lu);
    // The pointer leads into the caller's own block, so a copy of the block elsewhere would still
    // point at the first one.
    EXPECT_EQ(lu, block.data() + sizeof(void*)) << "the record begins with the pointer to its LU data";
    EXPECT_STREQ(reinterpret_cast<const char*>(lu + FMI_CR_DISPLAY_TABLE), "TESTLU1");
    EXPECT_STREQ(reinterpret_cast<const char*>(lu + FMI_CR_PRINTER_TABLE), "TESTPR1");
}

TEST_F(TestLu, InjectedMessagesReachTheRoutineAndSentOnesReachTheTest)
{
    ASSERT_EQ(Start(kTwoTestLus), FMI_OK);
    ASSERT_EQ(sbpusend(OpenRequest("TESTLU1")), FMI_OK);
    Bytes sent(4096);
    std::size_t n = snatest_take_sent(sent.data(), sent.size(), 2000);
    ASSERT_EQ(n, FMI_HEADER_SIZE + 2 * FMI_ELEMENT_SIZE);
    EXPECT_EQ(sent[5], FMI_OPEN);

    FmiMessage* m = sepdbubl(0);
    m->msgtype = FMI_STATUS_CONTROL;
    m->destp = FMI_EMULATOR_PARTNER;
    m->qualifier = FMI_Q_SC_STATUS;
    m->code = FMI_SS_LUACT;
    Bytes form(FMI_HEADER_SIZE);
    FmiSerialize(m, form.data(), form.size());
    sepdburl(m);
    ASSERT_EQ(snatest_inject(form.data(), form.size()), FMI_OK);
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(At(0).serialized, form);
    EXPECT_EQ(snatest_wait_idle(2000), FMI_OK);
}

TEST_F(TestLu, AnOpenForAnLuNotConfiguredIsRefusedAsNotVerified)
{
    ASSERT_EQ(Start(kTwoTestLus), FMI_OK);
    // Sending succeeds even so: the refusal comes later as an Open message with the error
    // qualifier, not as a return code.
    ASSERT_EQ(sbpusend(OpenRequest("NOSUCHLU")), FMI_OK);
    ASSERT_TRUE(WaitFor(1));
    Received r = At(0);
    EXPECT_EQ(r.header.msgtype, FMI_OPEN);
    EXPECT_EQ(r.header.qualifier, FMI_Q_ERROR);
    EXPECT_EQ(FmiGet16(r.header.sense1), FMI_OPEN_NOT_VERIFIED);
    EXPECT_EQ(r.header.destp, FMI_EMULATOR_PARTNER);
}

TEST_F(TestLu, TermDuringAFloodOfInboundMessagesJoinsAndFreesThemAll)
{
    ASSERT_EQ(Start(kTwoTestLus), FMI_OK);
    FmiMessage* m = sepdbubl(1);
    m->msgtype = FMI_DATA;
    m->destp = FMI_EMULATOR_PARTNER;
    Bytes form(FMI_HEADER_SIZE + FMI_ELEMENT_SIZE);
    FmiSerialize(m, form.data(), form.size());
    sepdburl(m);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        // Either the flag or a refused injection ends the loop, since the client may stop
        // accepting messages before the flag is set.
        while (!stop && snatest_inject(form.data(), form.size()) == FMI_OK) {
        }
    });
    ASSERT_TRUE(WaitFor(10));
    EXPECT_EQ(sbputerm(), FMI_OK);
    // Set after sbputerm returns, so that injections can go on while termination runs. The thread
    // is joined before the count, so nothing is added meanwhile.
    stop = true;
    flood.join();
    EXPECT_EQ(FmiLiveMessages(), 0u);
}

TEST(ReturnCodeTexts, TheTextNamesTheCodes)
{
    char text[256];
    int32_t n = GetFmiReturnCode(FMI_E_CONFIG, 7, sizeof text, text);
    // The return value is the text's length; both codes appear in hex, so FMI_E_CONFIG is 0x0005
    // and the second argument 7 is 0x0007.
    EXPECT_EQ(std::string(text, std::size_t(n)), "configuration file missing or without LUs (0x0005, 0x0007)");
    char tiny[4];
    // Four bytes hold three characters and the terminator, and the result counts what was written,
    // not what the full text needs.
    EXPECT_EQ(GetFmiReturnCode(0, 0, sizeof tiny, tiny), 3);
    EXPECT_STREQ(tiny, "OK ");
}

TEST(BridgeExports, ExactlyTheTenForwardersAreExported)
{
    std::string cmd = "nm -D --defined-only " ORVANE_BINARY_DIR "/bin/libfmibridge.so";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char addr[64], kind[8], name[256];
        // The scan widths stay one below the array sizes to leave room for the terminator; a line
        // without three fields is skipped.
        if (std::sscanf(line, "%63s %7s %255s", addr, kind, name) == 3) // functions and data alike
            names.insert(name);
    }
    ASSERT_EQ(::pclose(p), 0);
    std::set<std::string> expected = {"_THUNK_sbpibegt", "_THUNK_sbpiberl", "_THUNK_sbpuinit", "_THUNK_sbpurcvx",
                                      "_THUNK_sbpusend", "_THUNK_sbputerm", "_THUNK_sepdbubl", "_THUNK_sepdburl",
                                      "_THUNK_sepdcrec", "_THUNK_sepdrout"};
    EXPECT_EQ(names, expected);
}

} // namespace
