/*
 * Splits the data string from left to right with one index that each step moves on: PC file,
 * session letter, separator, host file, and the rest as options. Missing parts come out empty or
 * zero rather than as an error.
 */
#include "automation/hllapi_transfer_string.h"

#include <algorithm>
#include <cctype>

namespace {

void SkipBlanks(std::string_view s, std::size_t& i)
{
    while (i < s.size() && s[i] == ' ')
        ++i;
}

// A quoted token or one up to a blank; empty when it reaches the end of the data.
std::string FileToken(std::string_view s, std::size_t& i)
{
    SkipBlanks(s, i);
    const bool quoted = i < s.size() && s[i] == '"';
    const std::size_t start = quoted ? i + 1 : i;
    // In `"C:\A B.TXT" A:DATA.TXT ASCII` the first token ends at the closing quote and keeps its
    // blank, and the index moves past that quote; an unquoted token leaves the index on the blank.
    const std::size_t end = s.find(quoted ? '"' : ' ', start);
    if (end == std::string_view::npos) {
        i = s.size();
        return {};
    }
    i = end + (quoted ? 1 : 0);
    return std::string(s.substr(start, end - start));
}

} // namespace

HllapiTransferString ParseHllapiTransferString(std::string_view data, bool receive)
{
    HllapiTransferString out;
    std::size_t i = 0;
    out.pcFile = FileToken(data, i);
    SkipBlanks(data, i);
    if (i < data.size())
        out.sessionLetter = data[i++];
    if (i < data.size())
        ++i; // the colon
    const std::size_t hostStart = i;
    out.hostFile = FileToken(data, i);
    // FileToken gives an empty name for `A:DATA.TXT` without options, so the rest is taken here.
    // An opening quote that is never closed still yields an empty name.
    if (out.hostFile.empty() && hostStart < data.size()) { // a host name that ends the data
        std::size_t j = hostStart;
        SkipBlanks(data, j);
        out.hostFile = std::string(data.substr(j));
        if (!out.hostFile.empty() && out.hostFile.front() == '"')
            out.hostFile.clear();
    }
    SkipBlanks(data, i);
    out.options = std::string(data.substr(std::min(i, data.size())));
    if (receive) {
        std::string upper = out.options;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        if (std::size_t at = upper.find("APPEND"); at != std::string::npos) {
            out.pcAppend = true;
            // The options become upper case only when the word was found: `ascii append` turns
            // into `ASCII ` with its blank, while `ascii` alone keeps its case.
            out.options = upper.erase(at, 6);
        }
    }
    return out;
}
