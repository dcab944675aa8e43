/*
 * Checks the command line that BuildTransferCommand makes from a settings block, for sending and
 * receiving on three kinds of host. Block supplies a valid text transfer, and each test changes
 * only the settings it is about. The results are complete strings, since the hosts differ in
 * parentheses, order and which options they get, and an empty result means that the command was
 * refused.
 */
#include "automation/transfer_command.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The block size of 80 and the space unit 2 show up only in the cases that use them: unit 2 stays
// out of the command while no space is allocated. The host name must fit its fixed field, as
// strcpy does not check.
FileTransferBlock Block(std::int32_t monitor, const char* host = "USER.DATA")
{
    FileTransferBlock b;
    b.TransactionMonitor = monitor;
    std::strcpy(b.ProgramName, "IND$FILE");
    std::strcpy(b.HostFileName, host);
    b.Ascii = 1;
    b.Crlf = 1;
    b.BlockSize = 80;
    b.SpaceUnits = 2;
    return b;
}

TEST(TransferCommand, EveryHostAndOptionSet)
{
    // The order gives the values of TransactionMonitor: 0, 1 and 2.
    enum { CMS, TSO, CICS };
    struct Case {
        const char* name;
        std::int32_t monitor;
        bool send;
        // A plain function pointer, so the lambdas below cannot capture anything; they change the
        // block they are given.
        void (*edit)(FileTransferBlock&);
        const char* command;
    };
    // Record formats 1, 2 and 3 are F, V and U, and space units 0, 1 and 2 are tracks, cylinders
    // and average blocks. TSO writes options without parentheses and leaves out a zero LRECL or
    // BLKSIZE. CMS closes them in parentheses and writes LRECL(0) when sending. CICS takes no
    // record format or length, and with no options at all its parentheses go too.
    const Case cases[] = {
        {"tso put, all options", TSO, true,
         [](FileTransferBlock& b) {
             // Setting the block size to 0 drops BLKSIZE, which the defaults would otherwise add.
             b.HostAppend = 1, b.RecordFormat = 2, b.RecordLength = 80, b.BlockSize = 0;
             b.SpaceAllocation = 10, b.SpaceIncrement = 5, b.SpaceUnits = 1;
         },
         "IND$FILE PUT USER.DATA ASCII CRLF APPEND RECFM(V) LRECL(80) SPACE(10,5) CYLINDERS"},
        {"tso put, defaults", TSO, true, [](FileTransferBlock&) {}, "IND$FILE PUT USER.DATA ASCII CRLF BLKSIZE(80)"},
        {"tso put, F, blocks, tracks", TSO, true,
         [](FileTransferBlock& b) { b.RecordFormat = 1, b.BlockSize = 3200, b.SpaceAllocation = 7, b.SpaceUnits = 0; },
         "IND$FILE PUT USER.DATA ASCII CRLF RECFM(F) BLKSIZE(3200) SPACE(7) TRACKS"},
        {"tso put, U, avblock", TSO, true,
         [](FileTransferBlock& b) { b.RecordFormat = 3, b.SpaceAllocation = 1, b.SpaceIncrement = 2; },
         "IND$FILE PUT USER.DATA ASCII CRLF RECFM(U) BLKSIZE(80) SPACE(1,2) AVBLOCK"},
        {"tso get ignores the send options", TSO, false,
         [](FileTransferBlock& b) { b.HostAppend = 1, b.RecordFormat = 2, b.SpaceAllocation = 9; },
         "IND$FILE GET USER.DATA ASCII CRLF"},
        {"tso binary get", TSO, false, [](FileTransferBlock& b) { b.Ascii = 0, b.Crlf = 0; },
         "IND$FILE GET USER.DATA"},
        {"cms get", CMS, false, [](FileTransferBlock&) {}, "IND$FILE GET USER.DATA ( ASCII CRLF )"},
        {"cms put, lrecl 0", CMS, true, [](FileTransferBlock&) {}, "IND$FILE PUT USER.DATA ( ASCII CRLF LRECL(0) )"},
        {"cms put, V, append", CMS, true,
         [](FileTransferBlock& b) { b.RecordFormat = 2, b.RecordLength = 255, b.HostAppend = 1; },
         "IND$FILE PUT USER.DATA ( ASCII CRLF APPEND RECFM(V) LRECL(255) )"},
        {"cms put, U is not a cms format", CMS, true,
         [](FileTransferBlock& b) { b.RecordFormat = 3, b.Ascii = 0, b.Crlf = 0; },
         "IND$FILE PUT USER.DATA ( LRECL(0) )"},
        {"cics put", CICS, true,
         [](FileTransferBlock& b) { b.RecordFormat = 1, b.RecordLength = 80, b.HostAppend = 1; },
         "IND$FILE PUT USER.DATA ( ASCII CRLF APPEND )"},
        {"cics binary get", CICS, false, [](FileTransferBlock& b) { b.Ascii = 0, b.Crlf = 0; },
         "IND$FILE GET USER.DATA"},
        {"own program", TSO, false, [](FileTransferBlock& b) { std::strcpy(b.ProgramName, "APVUFILE"); },
         "APVUFILE GET USER.DATA ASCII CRLF"},
    };
    for (const Case& c : cases) {
        FileTransferBlock b = Block(c.monitor);
        c.edit(b);
        // A refused command becomes visible text, so that the failure message names the case and
        // what happened.
        EXPECT_EQ(BuildTransferCommand(b, c.send).value_or("<refused>"), c.command) << c.name;
    }
}

TEST(TransferCommand, OptionTextReplacesTheSettings)
{
    // The text is added directly behind the host name, so it brings its own leading space. It is
    // used as it stands, here without the closing parenthesis that the CMS settings would have
    // given.
    const std::string text = " (ASCII CRLF";
    EXPECT_EQ(BuildTransferCommand(Block(0), true, &text).value_or(""), "IND$FILE PUT USER.DATA (ASCII CRLF");
}

TEST(TransferCommand, ControlCharactersAreRefused)
{
    // 0x7f is included because it is a control character above the printable range, which a test
    // for codes below a space alone would miss.
    for (char c : {'\r', '\n', '\b', '\t', '\x1b', '\x7f'}) {
        const std::string bad = std::string("A.B") + c + "LOGOFF";
        FileTransferBlock host = Block(1, bad.c_str());
        EXPECT_FALSE(BuildTransferCommand(host, false)) << int(c);
        FileTransferBlock program = Block(1);
        std::strcpy(program.ProgramName, ("IND" + std::string(1, c)).c_str());
        EXPECT_FALSE(BuildTransferCommand(program, true)) << int(c);
        // The same bad text as option text, the third way into the command after the host and
        // program names.
        EXPECT_FALSE(BuildTransferCommand(Block(1), true, &bad)) << int(c);
    }
}

TEST(TransferCommand, UnterminatedFieldsStopAtTheirEnd)
{
    FileTransferBlock b = Block(1);
    // Fills all 18 bytes and leaves no terminating zero, so the length must come from the size of
    // the field. Reading on to the next zero would pull other settings into the command.
    std::memset(b.ProgramName, 'P', sizeof b.ProgramName);
    b.Ascii = b.Crlf = 0;
    b.BlockSize = 0;
    EXPECT_EQ(BuildTransferCommand(b, false).value_or(""), std::string(18, 'P') + " GET USER.DATA");
}

} // namespace
