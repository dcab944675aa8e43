/*
 * Parses the string table into a map by id and serves lookups from it under a lock.
 */
#include "platform/string_table.h"

#include "platform/text_lines.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::map<unsigned, std::string> g_strings;

std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        // An unknown escape gives the character itself, which also turns a double backslash into
        // one.
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

} // namespace

bool LoadStringTable(const std::string& text)
{
    std::map<unsigned, std::string> table;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        char* end = nullptr;
        unsigned long id = std::strtoul(line.c_str(), &end, 10);
        // The number must end exactly at the tab, so "12x" before it is malformed. A line that
        // starts with the tab leaves end there too, hence the test for 0.
        if (tab == std::string::npos || end != line.c_str() + tab || tab == 0)
            return false;
        if (!table.emplace(static_cast<unsigned>(id), Unescape(line.substr(tab + 1))).second)
            return false; // one id, one text
    }
    // Swapped in only after the whole text parsed, so a malformed table leaves the old one in use.
    std::lock_guard<std::mutex> guard(g_lock);
    g_strings = std::move(table);
    return true;
}

std::optional<std::string> LoadResString(unsigned id, std::size_t maxChars)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_strings.find(id);
    if (it == g_strings.end())
        return std::nullopt;
    std::string s = it->second;
    // The default of 512 keeps at most 511 bytes; 0 means no limit.
    if (maxChars > 0 && s.size() > maxChars - 1)
        s.resize(maxChars - 1);
    return s;
}
