/*
 * Reads the page format for a print job from an INI file, creating that file with defaults when it
 * does not exist. LoadForm reads each value with a fallback, limits it to the page and then fills
 * the channel list. The margins depend on one another, so the order in which they are read
 * matters.
 */
#include "printer/forms_file.h"

#include "core/helpers.h"
#include "core/wnd_data.h"
#include "platform/file_io.h"
#include "platform/private_profile.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace {

// The program never names a form: the section read is "[]".
const std::string kCurrentForm;

std::string FormSection(const std::string& header)
{
    std::string s = header;
    s += "TopMargin=1\r\nBottomMargin=66\r\nRightMargin=132\r\nLeftMargin=1\r\nPageLength=66\r\n";
    for (int c = 2; c <= kChannels; ++c)
        s += "Channel" + std::to_string(c) + "=0\r\n";
    s += "DecodeFormFeed=NO\r\nDeleteTopOfForm=NO\r\n";
    return s;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool WriteDefaultForms(const std::string& path)
{
    // The second header begins with a line end, which leaves a blank line between the two
    // sections.
    return ReplaceFileContents(path, FormSection("[Default]\r\n") + FormSection("\r\n[" + kCurrentForm + "]\r\n"));
}

// Uses def for a missing entry but below for one under 1: without BottomMargin the result is 66,
// with BottomMargin=0 it is 1.
int AtLeast1(const std::string& path, const char* key, int def, int below)
{
    const int v = GetPrivateProfileInt(kCurrentForm, key, def, path);
    return v < 1 ? below : v;
}

bool Yes(const std::string& path, const char* key)
{
    const std::string v = GetPrivateProfileString(kCurrentForm, key, "NO", path);
    // Only the first letter counts, in either case, so "y" and "Yes" are the same.
    return !v.empty() && std::toupper(static_cast<unsigned char>(v[0])) == 'Y';
}

} // namespace

std::string FormsFilePath() { return JoinPath(Wnd.strUserDir, "forms.ini"); }

void LoadForm(ScsFormat& f, const std::string& path)
{
    if (!FileExists(path) && !WriteDefaultForms(path)) {
        SetDefaultFormat(f);
        return;
    }
    f.nMPP = std::min(AtLeast1(path, "RightWidth", kMaxPrintPosition, kMaxPrintPosition), kMaxPrintPosition);
    f.nRM = std::min(AtLeast1(path, "RightMargin", kMaxPrintPosition, kMaxPrintPosition), kMaxPrintPosition);
    f.nLM = std::min(AtLeast1(path, "LeftMargin", 1, 1), f.nRM);
    f.nMPL = std::min(AtLeast1(path, "PageLength", 66, 66), 255);
    // nMPL must be set before nTM, and nTM before nBM, because each limits the next and std::clamp
    // needs nTM <= nMPL. With PageLength=60, TopMargin=70 and BottomMargin=66, both margins become
    // 60.
    f.nTM = std::min(AtLeast1(path, "TopMargin", 1, 1), f.nMPL);
    f.nBM = std::clamp(AtLeast1(path, "BottomMargin", 66, 1), f.nTM, f.nMPL);
    f.bDecodeFormFeed = Yes(path, "DecodeFormFeed");
    f.bConvertFormFeed = Yes(path, "ConvertFormFeed");
    f.bDeleteTopOfForm = Yes(path, "DeleteTopOfForm");
    ResetTabs(f);
    ResetChannels(f);
    for (int c = 2; c <= kChannels; ++c) {
        const int line = GetPrivateProfileInt(kCurrentForm, "Channel" + std::to_string(c), 0, path);
        // The first channel that is not below channel 1's line, or lies past the page, ends the
        // list: if channel 3 fails, channel 4 is not read even when its line would do.
        if (line <= f.anChannelLine[1] || line > f.nMPL)
            break;
        f.anChannelLine[c] = line;
        ++f.nChannels;
    }
    ResetPrintPosition(f);
}
