// The file-transfer dialogs' decisions, as tables.
#include "automation/transfer_dialog_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Field sizes are typed in KB and stored in bytes, and the stored value is shown in KB again. The
// top value breaks the plain factor of 1024: 32 stores 32512 rather than 32768, and 32512 / 1024
// would truncate to 31, so the display has to turn it back into 32.
TEST(TransferDialogRules, FieldSizeEntriesAndTheirDisplay)
{
    struct Case {
        const char* entry;
        std::int32_t stored;
        int shown;
    };
    // Entries under 2 rise to 2048, empty and negative ones included, and entries over 32 drop to
    // 32512. "4KB" counts as 4, hence 4096. The twenty-digit entry exceeds a long long and must
    // still end at the upper limit; a parse that gave up with 0 would store 2048 instead.
    const Case cases[] = {
        {"32", 32512, 32}, {"31", 31744, 31}, {"2", 2048, 2}, {"1", 2048, 2},  {"0", 2048, 2},
        {"", 2048, 2},     {"-5", 2048, 2},   {"40", 32512, 32}, {"4KB", 4096, 4}, {"99999999999999999999", 32512, 32},
    };
    for (const Case& c : cases) {
        const std::int32_t stored = FieldSizeFromKb(LeadingDecimal(c.entry));
        EXPECT_EQ(stored, c.stored) << c.entry;
        EXPECT_EQ(FieldSizeShownKb(stored), c.shown) << c.entry;
    }
    EXPECT_EQ(FieldSizeShownKb(3000), 2); // integer division
}

TEST(TransferDialogRules, LeadingDecimalTakesTheLeadingDigits)
{
    // Leading blanks and a sign are accepted and the parse stops at the first character that is no
    // digit, so " 12s" gives 12. Text without digits gives 0, which a caller can't tell from a
    // typed "0".
    const std::pair<const char*, long long> cases[] = {{"30", 30}, {" 12s", 12}, {"abc", 0}, {"", 0}, {"-7", -7}, {"+8", 8}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingDecimal(text), value) << text;
}

TEST(TransferDialogRules, ControlsEnabledByHostSystem)
{
    // The three flags are the expected answers for the host system codes 0, 1 and 2, in that
    // order.
    struct Case {
        int control;
        bool cms, tso, cics;
    };
    // Four patterns are covered: controls for TSO alone, the clear option for all but TSO, record
    // format and length for all but CICS, and the program name and time-out for all three.
    const Case cases[] = {
        {IDC_OPT_BLOCK_SIZE, false, true, false}, {IDC_OPT_SPACE, false, true, false},
        {IDC_OPT_RECFM_U, false, true, false},    {IDC_OPT_AVBLOCK, false, true, false},
        {1499, false, true, false},               {1502, false, true, false},
        {IDC_OPT_ISSUE_CLEAR, true, false, true}, {IDC_OPT_RECFM_F, true, true, false},
        {IDC_OPT_RECFM_V, true, true, false},     {IDC_OPT_RECFM_DEFAULT, true, true, false},
        {IDC_OPT_LRECL, true, true, false},       {1503, true, true, false},
        {IDC_OPT_PROGRAM, true, true, true},      {IDC_OPT_TIMEOUT, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OptionControlEnabled(c.control, 0), c.cms) << c.control;
        EXPECT_EQ(OptionControlEnabled(c.control, 1), c.tso) << c.control;
        EXPECT_EQ(OptionControlEnabled(c.control, 2), c.cics) << c.control;
    }
    // Format 3 is replaced by 1, while 2 passes unchanged.
    EXPECT_EQ(RecordFormatForCms(3), 1);
    EXPECT_EQ(RecordFormatForCms(2), 2);
}

// Builds the entry an unedited dialog would hand back for this block: numbers as decimal text and
// the field size in KB. Storing it must therefore change nothing, which makes it the neutral base
// that each case below edits.
TransferOptionsEntry EntryOf(const FileTransferBlock& b)
{
    TransferOptionsEntry e;
    e.monitor = b.TransactionMonitor;
    e.recordFormat = b.RecordFormat;
    e.spaceUnits = b.SpaceUnits;
    e.program = b.ProgramName;
    e.timeout = std::to_string(b.Timeout);
    e.fieldSize = std::to_string(FieldSizeShownKb(b.StructuredFieldSize));
    e.blockSize = std::to_string(b.BlockSize);
    e.recordLength = std::to_string(b.RecordLength);
    e.space = std::to_string(b.SpaceAllocation);
    e.increment = std::to_string(b.SpaceIncrement);
    e.issueClear = b.IssueClear != 0;
    return e;
}

TEST(TransferDialogRules, OptionsStoreOnlyWhatChanged)
{
    FileTransferBlock block;
    std::strcpy(block.ProgramName, "IND$FILE");
    // 32512 is the size that a careless round trip would alter: it is shown as "32", and 32 * 1024
    // would come back as 32768 and count as a change.
    block.StructuredFieldSize = 32512;
    block.Timeout = 30;
    block.BlockSize = 80;
    EXPECT_FALSE(StoreTransferOptions(EntryOf(block), block)); // shown as 32, stored as 32512 again
    EXPECT_EQ(block.StructuredFieldSize, 32512);

    // Each case pairs one edit of the entry with a check of the block. The lambdas capture
    // nothing, so they convert to plain function pointers.
    struct Case {
        const char* name;
        void (*edit)(TransferOptionsEntry&);
        bool (*check)(const FileTransferBlock&);
    };
    // The time-out case stores 0 over 30, so zero has to count as a value and not as a missing
    // entry. The space case edits two fields, and both must arrive through one store.
    const Case cases[] = {
        {"program", [](TransferOptionsEntry& e) { e.program = "APVUFILE"; },
         [](const FileTransferBlock& b) { return std::strcmp(b.ProgramName, "APVUFILE") == 0; }},
        {"field size", [](TransferOptionsEntry& e) { e.fieldSize = "31"; },
         [](const FileTransferBlock& b) { return b.StructuredFieldSize == 31744; }},
        {"time-out", [](TransferOptionsEntry& e) { e.timeout = "0"; }, [](const FileTransferBlock& b) { return b.Timeout == 0; }},
        {"issue clear", [](TransferOptionsEntry& e) { e.issueClear = true; },
         [](const FileTransferBlock& b) { return b.IssueClear == 1; }},
        {"record format", [](TransferOptionsEntry& e) { e.recordFormat = 2; },
         [](const FileTransferBlock& b) { return b.RecordFormat == 2; }},
        {"space units", [](TransferOptionsEntry& e) { e.spaceUnits = 1; }, [](const FileTransferBlock& b) { return b.SpaceUnits == 1; }},
        {"host system", [](TransferOptionsEntry& e) { e.monitor = 2; },
         [](const FileTransferBlock& b) { return b.TransactionMonitor == 2; }},
        {"space", [](TransferOptionsEntry& e) { e.space = "10"; e.increment = "5"; },
         [](const FileTransferBlock& b) { return b.SpaceAllocation == 10 && b.SpaceIncrement == 5; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps an earlier edit from hiding or causing a later change.
        FileTransferBlock b = block;
        TransferOptionsEntry e = EntryOf(b);
        c.edit(e);
        EXPECT_TRUE(StoreTransferOptions(e, b)) << c.name;
        EXPECT_TRUE(c.check(b)) << c.name;
        // Storing the same entry again must report no change. A field that was reported as changed
        // but stored in a form that differs from its entry would show up here.
        EXPECT_FALSE(StoreTransferOptions(e, b)) << c.name;
    }
}

TEST(TransferDialogRules, TransferDialogStoresNamesAndDirection)
{
    FileTransferBlock b;
    TransferDialogEntry e{1, "USER.DATA", "/home/u/data.bin", true, true, false};
    EXPECT_TRUE(StoreTransferDialog(e, b));
    EXPECT_STREQ(b.HostFileName, "USER.DATA");
    EXPECT_STREQ(b.PcFileName, "/home/u/data.bin");
    EXPECT_EQ(b.Direction, 1);
    EXPECT_EQ(b.Ascii, 1);
    EXPECT_EQ(b.Crlf, 0);
    EXPECT_FALSE(StoreTransferDialog(e, b));
    // Both names stay as they are, so the reported change can come from the direction alone, which
    // goes from 1 to 0.
    e.send = false;
    EXPECT_TRUE(StoreTransferDialog(e, b));
    EXPECT_EQ(b.Direction, 0);
}

TEST(TransferDialogRules, DirectionPolicies)
{
    struct Case {
        bool (*policy)(int);
        std::int32_t direction;
        bool send, receive;
        unsigned startText;
    };
    // A policy that answers true forbids a direction: 401 sending, 402 receiving. When both are
    // forbidden the sending rule wins and receiving stays enabled, as the third row shows. Without
    // a rule both stay enabled.
    const Case cases[] = {
        {[](int code) { return code == 401; }, 0, false, true, 61318},
        {[](int code) { return code == 402; }, 1, true, false, 61317},
        {[](int code) { return code == 401 || code == 402; }, 0, false, true, 61318},
        {[](int) { return false; }, 1, true, true, 61317},
    };
    for (const Case& c : cases) {
        FileTransferBlock b;
        // Starting from sending shows both effects: rows one and three must switch the direction
        // to 0, rows two and four must leave it at 1.
        b.Direction = 1;
        const TransferDirections d = ApplyDirectionPolicy(c.policy, b);
        EXPECT_EQ(b.Direction, c.direction);
        EXPECT_EQ(d.sendEnabled, c.send);
        EXPECT_EQ(d.receiveEnabled, c.receive);
        // The button text is chosen after the policy has run, so it follows the direction that was
        // forced and not the one stored before.
        EXPECT_EQ(StartButtonTextId(b.Direction == 1), c.startText);
    }
}

TEST(TransferDialogRules, ProgressBarIsExactForEveryFileSize)
{
    // Positions run from 0 to 1000 and are rounded down. Here bytes * 1000 is 5000000000, already
    // too large for 32 bits.
    EXPECT_EQ(ProgressPosition(5000000, 10000000), 500);
    EXPECT_EQ(ProgressPosition(999, 1000), 999);
    EXPECT_EQ(ProgressPosition(1, 3), 333);
    // Multiplying this count by 1000 would overflow 64 bits. The maximum is odd, so its truncated
    // half lies just below one half and gives 499, not 500.
    EXPECT_EQ(ProgressPosition(UINT64_MAX / 2, UINT64_MAX), 499);
    // A total of 0 must give 0 without a division, and a count beyond the total stops at 1000.
    EXPECT_EQ(ProgressPosition(10, 0), 0);
    EXPECT_EQ(ProgressPosition(20, 10), 1000);
}

TEST(TransferDialogRules, AbortByStateAndHelpOfTheButtons)
{
    // A running transfer can only be asked to stop. Before that there is nothing to wait for and
    // the dialog may close; after a request or a failure it stays, since the host's last message
    // is still due.
    EXPECT_EQ(AbortActionOf(TransferState::Running), AbortAction::RequestAbort);
    EXPECT_EQ(AbortActionOf(TransferState::Starting), AbortAction::EndDialog);
    EXPECT_EQ(AbortActionOf(TransferState::Idle), AbortAction::EndDialog);
    EXPECT_EQ(AbortActionOf(TransferState::AbortRequested), AbortAction::Stay);
    EXPECT_EQ(AbortActionOf(TransferState::Failed), AbortAction::Stay);
    EXPECT_EQ(StartButtonHelpControl(false), 1559);
    EXPECT_EQ(StartButtonHelpControl(true), 1466);
    EXPECT_EQ(ProgressButtonHelpControl(true), 1560);
    EXPECT_EQ(ProgressButtonHelpControl(false), 1468);
}

TEST(TransferDialogRules, OnlyASuccessfulOutcomeReadsAsSuccess)
{
    TransferOutcome ok;
    ok.success = true;
    EXPECT_EQ(FinalStatusLine(ok), "File transfer complete.");
    // The failures come with an id alone, with id and text, and with text and an id of 0. The last
    // one shows that an error id of 0 must not be read as success.
    const TransferOutcome failures[] = {{false, 10622, ""}, {false, 61255, "File write error."}, {false, 0, "TRANS13 Error"}};
    for (const TransferOutcome& f : failures)
        EXPECT_EQ(FinalStatusLine(f).find("complete"), std::string::npos) << f.message;
    EXPECT_EQ(FinalStatusLine(failures[1]), "File transfer failed: File write error.");
}

} // namespace
