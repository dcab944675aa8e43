/*
 * Plays the host's side of a file transfer against the engine and compares its reply bytes, the
 * fate of the PC file and the reported events. A normal run is Start, a data Open, Inserts or
 * Gets, a data Close and then the host's message, which settles the outcome. Success needs both
 * the data Close and a TRANS03 message. The engine owns the file, while the fixture keeps the log
 * and the event recorder, so results can be read after the transfer has ended. The engine takes
 * one transfer at a time, so tests that loop end each one with a time-out.
 */
#include "tests/transfer/transfer_fields.h"

#include <gtest/gtest.h>

using namespace ft;

namespace {

class Engine : public ::testing::Test {
protected:
    // The returned reference points into a file the engine now owns. Use it only to set faults
    // while the transfer is active; read results from log, which belongs to the fixture.
    MemoryFile& Start(bool send, std::string source = "", std::size_t fieldSize = 2048)
    {
        auto file = std::make_unique<MemoryFile>(std::move(source), log);
        MemoryFile& ref = *file;
        EXPECT_TRUE(engine.Begin(send, fieldSize, std::move(file), events));
        return ref;
    }
    // One host record: the field, then the reply after it.
    std::string Exchange(const Bytes& field, bool* handled = nullptr)
    {
        // The result tells whether the engine took the field as one of its requests. An unhandled
        // field leaves the reply empty.
        const bool h = engine.ProcessField(field.data(), field.size());
        if (handled)
            *handled = h;
        Bytes reply;
        engine.TakeReply(reply);
        last = reply;
        return Hex(reply);
    }
    // The message travels like a small file of its own, and its block number starts again at 1
    // whatever the data transfer had reached. The outcome is already reported at the Insert.
    void HostMessage(const std::string& text)
    {
        EXPECT_EQ(Exchange(Open("FT:MSG ")), "88 00 05 D0 00 09");
        EXPECT_EQ(Exchange(Insert(text)), "88 00 0B D0 47 05 63 06 00 00 00 01");
        EXPECT_EQ(Exchange(Close()), "88 00 05 D0 41 09"); // the final Close is answered
    }

    CTransferEngine engine;
    Recorder events;
    MemoryFile::Log log;
    Bytes last;
};

// An abort repeats the code of the request it answers, 47 for an Insert and 46 for a Get. The
// length 00 09 counts itself and all that follows it, but not the leading 88.
constexpr const char* kAbortInsert = "88 00 09 D0 47 08 69 04 00 00";
constexpr const char* kAbortGet = "88 00 09 D0 46 08 69 04 00 00";

TEST_F(Engine, DownloadWritesEveryBlockAndCommitsAfterTheHostMessage)
{
    Start(false);
    EXPECT_EQ(Exchange(Open()), "88 00 05 D0 00 09");
    EXPECT_EQ(engine.State(), TransferState::Running);
    // All 256 byte values pass through, so any translation or special treatment of a byte would
    // show in the written data.
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(Exchange(Insert(all)), "88 00 0B D0 47 05 63 06 00 00 00 01");
    EXPECT_EQ(Exchange(Insert("\r\n")), "88 00 0B D0 47 05 63 06 00 00 00 02");
    EXPECT_EQ(Exchange(Close()), "88 00 05 D0 41 09");
    // The data Close alone must not commit: the host can still report a failure in its message.
    EXPECT_FALSE(log.committed);
    HostMessage("TRANS03 File transfer complete$");
    EXPECT_EQ(log.written, all + "\r\n");
    EXPECT_TRUE(log.committed);
    EXPECT_FALSE(log.discarded);
    ASSERT_EQ(events.outcomes.size(), 1u);
    EXPECT_TRUE(events.outcomes[0].success);
    EXPECT_TRUE(events.outcomes[0].message.empty());
    EXPECT_EQ(events.progress, 258u);
    EXPECT_EQ(engine.State(), TransferState::Idle);
    EXPECT_NE(std::find(events.statuses.begin(), events.statuses.end(), "File received."), events.statuses.end());
}

TEST_F(Engine, UploadSendsFullBlocksThenAnEmptyOneThenEndOfFile)
{
    // A reply spends 17 bytes around the data: the 88, two length bytes, five up to the block
    // number, four for the number itself, and five for the data header. A field size of 2048
    // leaves 2031.
    const std::size_t block = 2048 - 17;
    std::string source(2 * block, 'x');
    Start(true, source);
    Exchange(Open());
    // 47 characters are the first 16 bytes in hex. 07 FF is 2047, the whole reply without the
    // leading 88.
    EXPECT_EQ(Exchange(Get()).substr(0, 47), "88 07 FF D0 46 05 63 06 00 00 00 01 C0 80 61 07");
    EXPECT_EQ(last.size(), block + 17);
    Exchange(Get());
    EXPECT_EQ(last.size(), block + 17);
    // The source ends exactly on a block boundary, so the third Get finds no data and gets an
    // empty block, whose length 5 covers only its own header. The fourth Get then brings the
    // end-of-file reply.
    EXPECT_EQ(Exchange(Get()), "88 00 10 D0 46 05 63 06 00 00 00 03 C0 80 61 00 05");
    EXPECT_EQ(Exchange(Get()), "88 00 09 D0 46 08 69 04 22 00");
    EXPECT_EQ(events.progress, 2 * block);
    Exchange(Close());
    HostMessage("TRANS03$");
    ASSERT_EQ(events.outcomes.size(), 1u);
    EXPECT_TRUE(events.outcomes[0].success);
}

TEST_F(Engine, LastBlockOfTenBytesCarriesLengths26And15)
{
    Start(true, "0123456789");
    Exchange(Open());
    // 1A is 26, the 16 bytes of overhead after the 88 plus ten of data; 0F is 15, the data header
    // of 5 plus ten.
    EXPECT_EQ(Exchange(Get()), "88 00 1A D0 46 05 63 06 00 00 00 01 C0 80 61 00 0F 30 31 32 33 34 35 36 37 38 39");
}

TEST_F(Engine, FieldSizeIsClampedToWhatTheQueryReplyOffers)
{
    // The size is held between 2048 and 32512 before the 17 bytes come off: 0 gives 2031, 4096
    // gives 4079 and 40000 gives 32495.
    for (auto [asked, limit] : {std::pair<std::size_t, std::size_t>{0, 2031}, {4096, 4079}, {40000, 32495}}) {
        Start(true, "", asked);
        EXPECT_EQ(engine.BlockLimit(), limit) << asked;
        engine.TimeOut();
    }
}

TEST_F(Engine, HostRejectionEndsWithItsMessageAndDiscardsTheFile)
{
    Start(false);
    // The reported message stops before the dollar sign. A host may reject the command without
    // ever opening the data.
    HostMessage("INVALID DATA SET NAME$ more");
    ASSERT_EQ(events.outcomes.size(), 1u);
    EXPECT_FALSE(events.outcomes[0].success);
    EXPECT_EQ(events.outcomes[0].message, "INVALID DATA SET NAME");
    EXPECT_TRUE(log.discarded);
    EXPECT_FALSE(log.committed);
}

TEST_F(Engine, CompletionWithoutTheDataCloseIsNoSuccess)
{
    Start(false);
    Exchange(Open());
    Exchange(Insert("half"));
    // The host claims completion, but without a data Close the file may be cut short, so it is
    // discarded.
    HostMessage("TRANS03$");
    ASSERT_EQ(events.outcomes.size(), 1u);
    EXPECT_FALSE(events.outcomes[0].success);
    EXPECT_TRUE(log.discarded);
}

TEST_F(Engine, WriteFailureSendsOneAbortAndReportsThePcSide)
{
    MemoryFile& file = Start(false);
    // The four bytes below exceed this limit and the write is refused as a whole.
    file.writeLimit = 3;
    Exchange(Open());
    EXPECT_EQ(Exchange(Insert("abcd")), kAbortInsert);
    EXPECT_EQ(engine.State(), TransferState::Failed);
    Exchange(Close());
    HostMessage("TRANS99 aborted$");
    ASSERT_EQ(events.outcomes.size(), 1u);
    EXPECT_FALSE(events.outcomes[0].success);
    EXPECT_EQ(events.outcomes[0].errorId, CTransferEngine::kErrorFailedHere);
    // The local cause is kept; the host's TRANS99 text only follows from the abort and must not
    // replace it.
    EXPECT_EQ(events.outcomes[0].message, "File write error.");
    EXPECT_TRUE(log.discarded);
}

TEST_F(Engine, ReadFailureAnswersTheGetWithAnAbort)
{
    MemoryFile& file = Start(true, "data");
    Exchange(Open());
    file.failRead = true;
    EXPECT_EQ(Exchange(Get()), kAbortGet);
    EXPECT_EQ(events.statuses.back(), "File read error.");
    HostMessage("TRANS99$");
    EXPECT_EQ(events.outcomes.at(0).message, "File read error.");
}

TEST_F(Engine, CommitFailureIsAFailure)
{
    MemoryFile& file = Start(false);
    // The commit waits for the host's message, so every reply before it is still normal and the
    // fault appears only in the outcome.
    file.failCommit = true;
    Exchange(Open());
    Exchange(Insert("x"));
    Exchange(Close());
    HostMessage("TRANS03$");
    EXPECT_FALSE(events.outcomes.at(0).success);
    EXPECT_EQ(events.outcomes.at(0).message, "File write error.");
}

TEST_F(Engine, AbortBeforeTheHostOpenEndsTheTransfer)
{
    Start(false);
    // No host request is waiting for an answer yet, so the transfer ends at once. An Open that
    // arrives later must be left unhandled.
    engine.UserAbort();
    ASSERT_EQ(events.outcomes.size(), 1u);
    EXPECT_EQ(events.outcomes[0].errorId, 10622u);
    EXPECT_TRUE(log.discarded);
    bool handled = true;
    EXPECT_EQ(Exchange(Open(), &handled), "");
    EXPECT_FALSE(handled);
    EXPECT_EQ(engine.State(), TransferState::Idle);
}

TEST_F(Engine, AbortWhileRunningAnswersTheNextRequestWithAnAbort)
{
    Start(false);
    Exchange(Open());
    Exchange(Insert("kept out"));
    // An abort can reach the host only as the answer to its next request, so the engine waits for
    // one. The data in that request is dropped.
    engine.UserAbort();
    EXPECT_EQ(engine.State(), TransferState::AbortRequested);
    EXPECT_EQ(Exchange(Insert("late data")), kAbortInsert);
    EXPECT_EQ(log.written, "kept out");
    EXPECT_EQ(engine.State(), TransferState::Failed);
    HostMessage("TRANS99 aborted$");
    EXPECT_FALSE(events.outcomes.at(0).success);
    EXPECT_EQ(events.outcomes.at(0).errorId, 10622u);
    EXPECT_TRUE(log.discarded);
}

TEST_F(Engine, TimeOutAbandonsWithoutAReply)
{
    Start(false);
    Exchange(Open());
    engine.TimeOut();
    EXPECT_EQ(events.outcomes.at(0).errorId, 10622u);
    EXPECT_TRUE(log.discarded);
    Bytes reply;
    EXPECT_EQ(engine.TakeReply(reply), nullptr);
    EXPECT_TRUE(reply.empty());
}

TEST_F(Engine, SecondStartWhileActiveIsRefused)
{
    Start(false);
    // The refused file gets a log of its own, and the first transfer must keep its direction.
    MemoryFile::Log other;
    EXPECT_FALSE(engine.Begin(true, 2048, std::make_unique<MemoryFile>("", other), events));
    EXPECT_FALSE(engine.Sending());
}

TEST_F(Engine, RequestsOfTheWrongDirectionOrShapeAreRefused)
{
    struct Case {
        const char* name;
        bool send;
        Bytes field;
        const char* reply;
    };
    // This field stops one byte before the end of its data length.
    Bytes shortInsert = {0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61, 0x00};
    Bytes lowLength = Insert("abc");
    // Byte 7 is the low byte of the data length, 8 for "abc". A value of 4 is less than the header
    // it must include, and 9 claims a fourth data byte that isn't there.
    lowLength[7] = 4;
    Bytes longLength = Insert("abc");
    longLength[7] = 9;
    const Case cases[] = {
        {"insert during upload", true, Insert("x"), kAbortInsert},
        {"get during download", false, Get(), kAbortGet},
        {"insert shorter than its header", false, shortInsert, kAbortInsert},
        {"insert length below 5", false, lowLength, kAbortInsert},
        {"insert length past the field", false, longLength, kAbortInsert},
    };
    for (const Case& c : cases) {
        // Cleared before Start, because each new file writes into this same log.
        log = {};
        Start(c.send, "source");
        Exchange(Open());
        EXPECT_EQ(Exchange(c.field), c.reply) << c.name;
        EXPECT_EQ(engine.State(), TransferState::Failed) << c.name;
        EXPECT_TRUE(log.written.empty()) << c.name;
        engine.TimeOut();
    }
}

TEST_F(Engine, ShortFieldsAreNoRequests)
{
    Start(false);
    // Fewer than three bytes are no request, even when the second byte is the code of an Open.
    for (Bytes field : {Bytes{}, Bytes{0xD0}, Bytes{0xD0, 0x00}}) {
        bool handled = true;
        EXPECT_EQ(Exchange(field, &handled), "");
        EXPECT_FALSE(handled);
    }
    // An Open too short for its name is a data Open.
    EXPECT_EQ(Exchange({0xD0, 0x00, 0x12}), "88 00 05 D0 00 09");
    EXPECT_EQ(engine.State(), TransferState::Running);
}

TEST_F(Engine, EveryRequestRestartsTheTimer)
{
    Start(false);
    Exchange(Open());
    const int afterOpen = events.timerRestarts;
    EXPECT_EQ(afterOpen, 2); // the request, then its reply
    const Bytes unknown = {0xD0, 0x99, 0x99};
    bool handled = true;
    Exchange(unknown, &handled);
    EXPECT_FALSE(handled);
    // An unknown field gets no reply, so only its arrival restarts the timer.
    EXPECT_EQ(events.timerRestarts, afterOpen + 1);
}

TEST_F(Engine, OpenOfTheMessageIsRecognisedWithoutCase)
{
    Start(false);
    Exchange(Open("ft:msg "));
    Exchange(Insert("TRANS03$"));
    // Had the lower-case name been taken for a data Open, the text would have gone into the file
    // and no outcome would exist.
    EXPECT_EQ(events.outcomes.size(), 1u);
}

} // namespace
