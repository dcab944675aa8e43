// The Application object: the program, its window, the host-wait time-out and Quit.
#include "automation/automation_members.h"

#include "core/product_name.h"
#include "platform/paths.h"
#include "platform/ui_sink.h"
#include "terminal/commands.h"
#include "terminal/messages.h"

#include <algorithm>
#include <cctype>

namespace {

std::int32_t g_visible = 1; // an automation instance starts with its window shown

AutoValue Path(const char* path) { return std::string(path); }

// Only the value 1 shows the window; anything else, 0 or 2 alike, hides it. The flag is stored
// before the hook runs, so the property reads back correctly even while no Show hook is installed.
bool SetVisible(const AutoValue& v)
{
    g_visible = AutoInt(v) == 1 ? 1 : 0;
    if (AutoWindow().Show)
        AutoWindow().Show(g_visible != 0);
    return true;
}

} // namespace

AutomationWindow& AutoWindow()
{
    // Built on the first call and shared from then on, so hooks installed through the returned
    // reference are seen by the setters here and in the Screen and Session tables.
    static AutomationWindow window;
    return window;
}

std::string LowerText(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would give where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Only the text is lowered, so entries in words must already be lower case or they can never
// match. The whole text has to be equal; -1 means no match.
int WordIndex(const std::string& text, const std::vector<const char*>& words)
{
    const std::string lower = LowerText(text);
    for (std::size_t i = 0; i < words.size(); ++i)
        if (lower == words[i])
            return int(i);
    return -1;
}

// The comparison is case-sensitive. The result points into the table, so it is valid only as long
// as the table is.
const AutoMember* FindMember(const AutoMemberTable& table, const std::string& name)
{
    for (const AutoMember& m : table)
        if (name == m.name)
            return &m;
    return nullptr;
}

const AutoMemberTable& ApplicationMembers()
{
    using K = AutoKind;
    using T = AutoType;
    static const AutoMemberTable table = {
        {"FullName", K::Property, T::String, {}, [] { return AutoValue(ProgramPath()); }, {}, {}, {}},
        {"Application", K::Property, T::Object, {}, [] { return Path(kApplicationPath); }, {}, {}, {}},
        {"Name", K::Property, T::String, {}, [] { return AutoValue(std::string(ProductName)); }, {}, {}, {}},
        {"Parent", K::Property, T::Object, {}, [] { return Path("/"); }, [](const AutoValue&) { return true; }, {}, {}},
        {"Visible", K::Property, T::Bool, {}, [] { return AutoValue(g_visible); }, SetVisible, {}, {}},
        {"TimeoutValue", K::Property, T::Long, {}, [] { return AutoValue(HostWait.Timeout()); },
         [](const AutoValue& v) {
             HostWait.SetTimeout(AutoInt(v));
             return true;
         },
         {}, {}},
        {"ActiveSession", K::Property, T::Object, {}, [] { return Path(kSessionPath); }, {}, {}, {}},
        {"Quit", K::Method, T::Bool, {}, {}, {},
         [](const AutoArgs&) {
             // The exit command is posted to the frame instead of being run here, so the caller
             // gets its result without waiting for the shutdown.
             UiSink().Post(UiTarget::Frame, WM_COMMAND, ID_EXIT);
             return AutoBool(true);
         },
         {}},
    };
    return table;
}

char AutoSignature(AutoType type)
{
    switch (type) {
    case AutoType::Short: return 'n';
    case AutoType::Long: return 'i';
    case AutoType::String: return 's';
    case AutoType::Bool: return 'b';
    case AutoType::Object: return 'o';
    case AutoType::Port: return 'q';
    }
    return 'v';
}

std::string DescribeMember(const AutoMember& m)
{
    // A property gives name, colon and type letter, as in "Rows:n" with " ro" added when
    // read-only. Methods and waits give their argument letters in parentheses and then the result,
    // as in "PutString(snn)b".
    std::string d = m.name;
    if (m.kind == AutoKind::Property)
        return d + ':' + AutoSignature(m.type) + (m.ReadOnly() ? " ro" : "");
    d += '(';
    for (AutoType t : m.args)
        d += AutoSignature(t);
    return d + ')' + AutoSignature(m.type);
}
