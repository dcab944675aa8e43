/*
 * Loads printer forms from an INI file into ScsFormat and checks three paths: a missing file is
 * created and then read, out-of-range values are limited, and a file that cannot be created gives
 * built-in defaults.
 */
#include "printer/forms_file.h"

#include "platform/file_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(FormsFile, MissingFileIsWrittenWithBothSectionsAndReadBack)
{
    TempDir dir;
    const std::string path = dir.File("forms.ini");
    ScsFormat f;
    // Set opposite to the DecodeFormFeed=NO that gets written, so false afterwards proves the new
    // file was read back.
    f.bDecodeFormFeed = true;
    LoadForm(f, path);
    const std::string text = ReadWholeFile(path).value_or("");
    EXPECT_EQ(text.rfind("[Default]\r\nTopMargin=1\r\nBottomMargin=66\r\nRightMargin=132\r\nLeftMargin=1\r\n"
                         "PageLength=66\r\nChannel2=0\r\n", 0),
              0u);
    EXPECT_NE(text.find("\r\n\r\n[]\r\nTopMargin=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Channel12=0\r\nDecodeFormFeed=NO\r\nDeleteTopOfForm=NO\r\n"), std::string::npos);
    EXPECT_FALSE(f.bDecodeFormFeed) << "the written file turns form-feed decoding off";
    EXPECT_EQ(f.nMPL, 66);
    EXPECT_EQ(f.nChannels, 1);
}

TEST(FormsFile, ValuesAreClampedAndChannelsStopAtTheFirstInvalid)
{
    TempDir dir;
    const std::string path = dir.Write("forms.ini", "[]\r\nRightWidth=500\r\nRightMargin=300\r\nLeftMargin=200\r\n"
                                                    "PageLength=60\r\nTopMargin=5\r\nBottomMargin=90\r\n"
                                                    "Channel2=10\r\nChannel3=3\r\nChannel4=20\r\n"
                                                    "DecodeFormFeed=yes\r\n");
    ScsFormat f;
    LoadForm(f, path);
    EXPECT_EQ(f.nMPP, 132);
    EXPECT_EQ(f.nRM, 132);
    EXPECT_EQ(f.nLM, 132);
    // The bottom margin is limited by the page length: 90 becomes 60. The widths and side margins
    // above are limited to 132.
    EXPECT_EQ(f.nBM, 60);
    EXPECT_TRUE(f.bDecodeFormFeed);
    EXPECT_EQ(f.anChannelLine[1], 5);
    EXPECT_EQ(f.anChannelLine[2], 10);
    EXPECT_EQ(f.anChannelLine[3], 0) << "not beyond channel 1: it and the rest are undefined";
    EXPECT_EQ(f.anChannelLine[4], 0);
    EXPECT_EQ(f.nChannels, 2);
}

TEST(FormsFile, UnwritableFolderGivesTheDefaults)
{
    ScsFormat f;
    f.bDecodeFormFeed = false;
    f.nMPL = 10;
    LoadForm(f, "/proc/no-such-folder/forms.ini");
    // The built-in default is true, whereas a freshly written file says NO. Both fields start with
    // other values, so LoadForm must have reset them.
    EXPECT_TRUE(f.bDecodeFormFeed);
    EXPECT_EQ(f.nMPL, 66);
}

} // namespace
