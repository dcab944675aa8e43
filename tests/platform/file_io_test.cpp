/*
 * Exercises whole-file reading and replacement on real files in temporary folders: what a
 * replacement must preserve, and when it must refuse and leave the old text.
 */
#include "platform/file_io.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileIo, ReplaceKeepsPermissionBits)
{
    TempDir dir;
    std::string file = dir.Write("a.ini", "old");
    // Under the common umask 022 a new file gets 0644, so 0640 reveals a replacement that does not
    // carry the mode over.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFileContents(file, "new"));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadWholeFile(file), "new");
}

TEST(FileIo, ReplaceThroughASymbolicLinkWritesTheLinkedFile)
{
    TempDir dir;
    std::string real = dir.Write("real.dcnf", "old");
    std::string link = dir.File("link.dcnf");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(ReplaceFileContents(link, "new"));
    struct stat st {};
    // lstat examines the link itself; stat would follow it and S_ISLNK could not hold.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadWholeFile(real), "new");
}

TEST(FileIo, AReadOnlyFileIsNeverReplacedNorThroughALink)
{
    TempDir dir;
    std::string file = dir.Write("ro.dcnf", "old");
    std::string link = dir.File("link.dcnf");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0); // binds the superuser too
    for (const std::string& path : {file, link}) {
        // Cleared on each pass so that EACCES left by the first path cannot satisfy the check for
        // the second.
        errno = 0;
        EXPECT_FALSE(ReplaceFileContents(path, "new")) << path;
        EXPECT_EQ(errno, EACCES) << path;
    }
    EXPECT_EQ(ReadWholeFile(file), "old");
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(IsReadOnlyFile(file));
    // Giving back write permission shows that the mode bits caused the refusal.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_FALSE(IsReadOnlyFile(file));
    EXPECT_TRUE(ReplaceFileContents(file, "new"));
}

TEST(FileIo, MissingFileReadsAsNothing)
{
    TempDir dir;
    EXPECT_FALSE(ReadWholeFile(dir.File("none")).has_value());
}

} // namespace
