/*
 * Checks how the program's folders are derived from the environment, from user-dirs.dirs and from
 * the running executable, and how folders are created and tested for writing. The fixture
 * redirects HOME and XDG_CONFIG_HOME into a temporary folder, and single tests set further
 * variables on top. Folder results end in exactly one slash.
 */
#include "platform/paths.h"

#include "../support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("HOME", dir.File("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        std::filesystem::create_directories(dir.File("config"));
    }
    void TearDown() override
    {
        // Includes variables that single tests set, as a leftover XDG_STATE_HOME would change the
        // default StateDir expected elsewhere.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "ORVANE_MACHINE_CONFIG"})
            ::unsetenv(v);
    }
    TempDir dir;
};

TEST_F(PathsTest, DocumentsFolderFromUserDirs)
{
    const std::string home = dir.File("home");
    // Pairs a complete user-dirs.dirs with the expected folder. $HOME is expanded and an existing
    // final slash is not doubled. A relative path, a missing closing quote or an absent key gives
    // the home folder.
    const std::pair<const char*, std::string> cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home + "/Docs/"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers/"},
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", home + "/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", home + "/"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", home + "/"},
    };
    for (const auto& [text, expected] : cases) {
        dir.Write("config/user-dirs.dirs", text);
        EXPECT_EQ(DocumentsDir(), expected) << text;
    }
    std::filesystem::remove(dir.File("config/user-dirs.dirs"));
    EXPECT_EQ(DocumentsDir(), home + "/");
}

TEST_F(PathsTest, FoldersFollowTheEnvironment)
{
    const std::string home = dir.File("home");
    EXPECT_EQ(StateDir(), home + "/.local/state/orvane/");
    ::setenv("XDG_STATE_HOME", "/var/tmp/state/", 1);
    EXPECT_EQ(StateDir(), "/var/tmp/state/orvane/");
    EXPECT_EQ(UserConfigDir(), dir.File("config") + "/orvane/");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigDir(), home + "/.config/orvane/");
    EXPECT_EQ(MachineConfigDir(), "/etc/xdg/orvane/");
    ::setenv("ORVANE_MACHINE_CONFIG", "/opt/conf", 1);
    // This variable names the complete folder: /opt/conf gains a slash but no orvane part, unlike
    // the XDG variables.
    EXPECT_EQ(MachineConfigDir(), "/opt/conf/");
}

TEST_F(PathsTest, ProgramFolderIsThatOfTheRunningProgram)
{
    EXPECT_EQ(ProgramDir(), std::string(ORVANE_BINARY_DIR) + "/bin/");
    // Tied to the name of the test executable, so renaming that target breaks this check.
    EXPECT_EQ(ProgramPath(), ProgramDir() + "platform_tests");
}

TEST_F(PathsTest, CreatesFoldersWithTheirMode)
{
    const std::string deep = dir.File("a/b/c");
    ASSERT_TRUE(CreateFolderPath(deep, 0700));
    struct stat st {};
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A folder that already exists counts as success, with or without the final slash.
    EXPECT_TRUE(CreateFolderPath(deep + "/", 0700));
    dir.Write("file", "x");
    EXPECT_FALSE(CreateFolderPath(dir.File("file/below"), 0700));
}

TEST_F(PathsTest, WritableOrCreatable)
{
    dir.Write("file", "x");
    EXPECT_TRUE(IsWritableOrCreatable(dir.File("file")));
    // Neither new nor deeper exists yet; being able to create them is enough.
    EXPECT_TRUE(IsWritableOrCreatable(dir.File("new/deeper/registry.ini")));
    // A regular file stands where a folder would be needed, so nothing can be created below it.
    EXPECT_FALSE(IsWritableOrCreatable(dir.File("file/registry.ini")));
    EXPECT_FALSE(IsWritableOrCreatable(dir.path().string())); // a folder is not a file
}

} // namespace
