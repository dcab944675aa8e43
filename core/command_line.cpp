/*
 * Keeps the argument tokens in one list and answers each query by scanning it from the start. The
 * scans classify tokens with FindSwitch and step over the token after a value switch, so a folder
 * given to "ud" is never taken for a switch or a file. CaptureCommandLine has to run before the
 * queries, because the list is empty until then. Some checks also store their answer in Wnd.
 */
#include "core/command_line.h"

#include "core/wnd_data.h"

#include <strings.h>

namespace {

std::vector<std::string> strCommandLine;

enum class Match { Exact, AnyCase };

struct SwitchName {
    const char* name;
    Match match;
    bool takesValue;
};

constexpr SwitchName kSwitches[] = {
    {"Automation", Match::Exact, false}, {"Embedding", Match::Exact, false},
    {"printer", Match::AnyCase, false},  {"hllapi", Match::AnyCase, false},
    {"configure", Match::AnyCase, false}, {"ud", Match::Exact, true},
    {"od", Match::Exact, true},
};

// A lone "/" or "-" has no name after it and is not a switch.
bool HasPrefix(const std::string& token) { return token.size() > 1 && (token[0] == '/' || token[0] == '-'); }

bool Matches(const SwitchName& s, const std::string& token)
{
    if (!HasPrefix(token))
        return false;
    const char* rest = token.c_str() + 1;
    // "/PRINTER" matches "printer", but "/UD" does not match "ud" and is then treated as a file
    // argument.
    return s.match == Match::Exact ? std::string(rest) == s.name : ::strcasecmp(rest, s.name) == 0;
}

const SwitchName* FindSwitch(const std::string& token)
{
    for (const auto& s : kSwitches)
        if (Matches(s, token))
            return &s;
    return nullptr;
}

// The name is compared with the table's spelling, so callers must pass it exactly as kSwitches has
// it. In "/ud /printer" the second token is a value, and "printer" is not found.
bool HasSwitch(const char* name)
{
    for (size_t i = 0; i < strCommandLine.size(); ++i) {
        const SwitchName* s = FindSwitch(strCommandLine[i]);
        if (s && std::string(s->name) == name)
            return true;
        if (s && s->takesValue)
            ++i;
    }
    return false;
}

bool GetFolderSwitch(const char* name, std::string& out, std::int32_t& given)
{
    std::string value;
    // Stored before the early return, so an absent switch clears the flag while `out` keeps its
    // old content.
    given = GetSwitchValue(name, value) ? 1 : 0;
    if (!given)
        return false;
    // The empty test comes first because back() needs at least one character. "/data/u" becomes
    // "/data/u/".
    if (value.empty() || value.back() != '/')
        value += '/';
    out = value;
    return true;
}

} // namespace

void CaptureCommandLine(const std::vector<std::string>& argv)
{
    // With only the program path, or with no tokens at all, the range is empty and so is the list.
    strCommandLine.assign(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
}

void CheckAutomationSwitch() { Wnd.bStartedByOle = HasSwitch("Automation") || HasSwitch("Embedding"); }

void CheckConfigureSwitch()
{
    if (HasSwitch("configure"))
        Wnd.bConfigureMode = 1;
}

bool CheckPrinterSwitch()
{
    Wnd.bPrinterInstance = HasSwitch("printer");
    return Wnd.bPrinterInstance;
}

bool CheckHllapiSwitch() { return HasSwitch("hllapi"); }

bool GetUserDirSwitch(std::string& out) { return GetFolderSwitch("ud", out, Wnd.bUserDirGiven); }

bool GetOverrideDirSwitch(std::string& out) { return GetFolderSwitch("od", out, Wnd.bOverrideDirGiven); }

bool GetSwitchValue(const std::string& name, std::string& out)
{
    for (size_t i = 0; i < strCommandLine.size(); ++i) {
        const SwitchName* s = FindSwitch(strCommandLine[i]);
        if (!s || !s->takesValue)
            continue;
        // A value switch at the very end has no value, and nothing is left to search.
        if (i + 1 >= strCommandLine.size())
            return false;
        if (name == s->name) {
            out = strCommandLine[i + 1];
            return true;
        }
        ++i;
    }
    return false;
}

// In "a.dcnf /ud /tmp b.dcnf" file 1 is "a.dcnf" and file 2 is "b.dcnf". An `n` below 1 finds
// nothing, since the count is already 1 at its first test.
bool GetCommandLineFile(std::string& out, int n)
{
    int count = 0;
    for (size_t i = 0; i < strCommandLine.size(); ++i) {
        const std::string& token = strCommandLine[i];
        if (const SwitchName* s = FindSwitch(token)) {
            if (s->takesValue)
                ++i;
            continue;
        }
        if (token.empty() || token[0] == '-')
            continue;
        if (++count == n) {
            out = token;
            return true;
        }
    }
    return false;
}

// At the front no value switch can precede the file and claim it as its value.
void PrependCommandLineFile(const std::string& file) { strCommandLine.insert(strCommandLine.begin(), file); }
