/*
 * Loads the product strings from the resource file's version block into four globals, which stay
 * empty until ReadVersionInfo has succeeded.
 */
#include "core/version_info.h"

#include "core/message_box.h"
#include "platform/resource_file.h"
#include "platform/string_table.h"
#include "platform/text_lines.h"

#include <map>

std::string szProductTitle;
std::string szProductVersion;
std::string szLegalCopyright;
std::string szLegalTrademarks;

namespace {

bool g_bVersionUnread = true;
constexpr size_t kTitleChars = 256;

std::map<std::string, std::string> ParseVersionBlock(const std::string& text)
{
    std::map<std::string, std::string> values;
    for (const std::string& line : SplitLines(text)) {
        size_t eq = line.find('=');
        // Only the first '=' splits, so "A=b=c" stores "b=c" under "A"; a repeated name keeps its
        // last value.
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

} // namespace

bool ReadVersionInfo()
{
    if (!g_bVersionUnread)
        return true;
    auto block = ReadResourceEntry("version.txt");
    if (!block) {
        ErrorBox(10911);
        return false;
    }
    auto values = ParseVersionBlock(*block);
    // Indexing the map yields an empty string for a missing name, so an incomplete block still
    // counts as read.
    szProductVersion = values["ProductVersion"];
    szLegalCopyright = values["LegalCopyright"];
    szLegalTrademarks = values["LegalTrademarks"];
    szProductTitle = values["ProductName"] + " " + LoadResString(61286).value_or("");
    // The limit counts a terminating NUL, which leaves 255 characters.
    if (szProductTitle.size() > kTitleChars - 1)
        szProductTitle.resize(kTitleChars - 1);
    g_bVersionUnread = false;
    return true;
}
