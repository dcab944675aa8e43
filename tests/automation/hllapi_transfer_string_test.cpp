/*
 * Splits the data string of a file transfer with ParseHllapiTransferString and compares the PC
 * file, session letter, host file, options and append flag with a table row. The data string is
 * printed on a mismatch, since the rows share one loop.
 */
#include "automation/hllapi_transfer_string.h"

#include <gtest/gtest.h>

namespace {

struct TransferCase {
    const char* data;
    bool receive;
    const char* pcFile;
    char letter;
    const char* hostFile;
    const char* options;
    bool append;
};

TEST(HllapiTransferString, ParsesFilesLetterAndOptions)
{
    // Taking "append" out of a receive's options puts the rest in capitals and keeps the blanks on
    // both sides; without it the options keep their case.
    const TransferCase cases[] = {
        {"c:\\data.txt b:DATA TEXT ASCII CRLF", false, "c:\\data.txt", 'b', "DATA", "TEXT ASCII CRLF", false},
        {"  \"my file.txt\" a: \"HOST FILE\" ascii", false, "my file.txt", 'a', "HOST FILE", "ascii", false},
        {"f.txt b:HOSTF ascii append crlf", true, "f.txt", 'b', "HOSTF", "ASCII  CRLF", true},
        {"f.txt b:HOSTF ascii crlf", true, "f.txt", 'b', "HOSTF", "ascii crlf", false},
        {"f.txt b:HOSTF", false, "f.txt", 'b', "HOSTF", "", false},
        {"onlyname", false, "", 0, "", "", false},
    };
    for (const TransferCase& c : cases) {
        const HllapiTransferString t = ParseHllapiTransferString(c.data, c.receive);
        EXPECT_EQ(t.pcFile, c.pcFile) << c.data;
        EXPECT_EQ(t.sessionLetter, c.letter) << c.data;
        EXPECT_EQ(t.hostFile, c.hostFile) << c.data;
        EXPECT_EQ(t.options, c.options) << c.data;
        EXPECT_EQ(t.pcAppend, c.append) << c.data;
    }
}

} // namespace
