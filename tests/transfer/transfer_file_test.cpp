/*
 * Runs the disk layer of the transfer on real files in a temporary directory. A download is
 * written to a second file beside the target, and only Commit puts it in the target's place;
 * Discard, destruction or a failed write leave the old contents. The tests read the target back
 * and count directory entries to see that no temporary file remains. An upload file is read in
 * pieces and refuses writes.
 */
#include "automation/transfer_file.h"
#include "platform/file_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Write(ITransferFile& file, const std::string& bytes)
{
    return file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::size_t Entries(const TempDir& dir)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

TEST(TransferFile, DownloadReplacesTheTargetOnlyOnCommit)
{
    TempDir dir;
    const std::string target = dir.Write("data.bin", "old contents");
    auto file = OpenDownloadFile(target, false);
    ASSERT_TRUE(file);
    ASSERT_EQ(Entries(dir), 2u); // the temporary file lies beside the target
    // The temporary file may be read and written by its owner alone, since it holds the received
    // data until the commit.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path() != target)
            EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The explicit length is needed because the data holds a zero byte; without it the string
    // would end after "new".
    ASSERT_TRUE(Write(*file, std::string("new\0\xff", 5)));
    EXPECT_EQ(ReadWholeFile(target).value(), "old contents");
    ASSERT_TRUE(file->Commit());
    EXPECT_EQ(ReadWholeFile(target).value(), std::string("new\0\xff", 5));
    EXPECT_EQ(Entries(dir), 1u);
}

TEST(TransferFile, DiscardLeavesTheTargetByteForByte)
{
    TempDir dir;
    const std::string target = dir.Write("keep.txt", "precious\r\n");
    {
        auto file = OpenDownloadFile(target, false);
        ASSERT_TRUE(file);
        ASSERT_TRUE(Write(*file, "garbage"));
        file->Discard();
    }
    {
        // Opened for appending and never discarded explicitly, so its destructor has to remove the
        // temporary file.
        auto dropped = OpenDownloadFile(target, true);
        ASSERT_TRUE(dropped);
        ASSERT_TRUE(Write(*dropped, "more")); // destroyed without a commit
    }
    EXPECT_EQ(ReadWholeFile(target).value(), "precious\r\n");
    EXPECT_EQ(Entries(dir), 1u);
}

TEST(TransferFile, AppendKeepsThePresentBytesFirst)
{
    TempDir dir;
    const std::string target = dir.Write("log.txt", "first\n");
    auto file = OpenDownloadFile(target, true);
    ASSERT_TRUE(file && Write(*file, "second\n") && file->Commit());
    EXPECT_EQ(ReadWholeFile(target).value(), "first\nsecond\n");
    // Appending to a target that doesn't exist must work like a new download.
    auto fresh = OpenDownloadFile(dir.File("new.txt"), true);
    ASSERT_TRUE(fresh && Write(*fresh, "x") && fresh->Commit());
    EXPECT_EQ(ReadWholeFile(dir.File("new.txt")).value(), "x");
}

TEST(TransferFile, ReadOnlyTargetIsRefusedAndReadOnlySourceUploads)
{
    TempDir dir;
    const std::string path = dir.Write("ro.bin", "abc");
    ::chmod(path.c_str(), 0400);
    // A target without write permission is refused at the opening, before any data is taken.
    EXPECT_FALSE(OpenDownloadFile(path, false));
    auto file = OpenUploadFile(path);
    ASSERT_TRUE(file);
    std::uint8_t buffer[8];
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 3);
    // The three bytes were read by the call before, so 0 now marks the end of the file.
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(Write(*file, "x"));
    // A missing source and a directory both yield no file.
    EXPECT_FALSE(OpenUploadFile(dir.File("missing")));
    EXPECT_FALSE(OpenUploadFile(dir.path().string()));
}

// A file-size limit makes the write short: the layer reports the failure.
TEST(TransferFile, ShortWriteIsAFailure)
{
    TempDir dir;
    const std::string target = dir.Write("big.bin", "old");
    // The size limit holds for a whole process, so a child takes it and the remaining tests keep
    // theirs.
    const pid_t child = ::fork();
    if (child == 0) {
        // By default this signal would kill the child; once it is ignored, the write over the
        // limit returns an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto file = OpenDownloadFile(target, false);
        // 8192 bytes can't fit under the limit of 4096. The child exits with 0 only if the file
        // opened and the write failed.
        const bool wrote = file && Write(*file, std::string(8192, 'z'));
        ::_exit(file && !wrote ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child left through _exit, which runs no destructors, and the target is still intact
    // because only the temporary file was written.
    EXPECT_EQ(ReadWholeFile(target).value(), "old");
}

} // namespace
