// The automation objects (Application, Session, Screen) as tables of members in their
// order: properties with a getter and, unless read-only, a setter; methods with their
// argument types; waits, whose answer comes later through the host wait. The bus layer
// (automation/ui/) carries them; everything here runs on the user-interface thread.
#pragma once

#include "automation/host_wait.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// 16-bit and 32-bit integers, strings, booleans, object references (their path) and the
// port number, an unsigned 16-bit integer so that ports above 32767 can be set.
enum class AutoType { Short, Long, String, Bool, Object, Port };

// Integers and booleans as 32-bit values, strings and object paths as text.
using AutoValue = std::variant<std::int32_t, std::string>;
using AutoArgs = std::vector<AutoValue>;

enum class AutoKind { Property, Method, Wait };

struct AutoMember {
    const char* name;
    AutoKind kind;
    AutoType type; // of the property, or the method's result
    std::vector<AutoType> args;
    std::function<AutoValue()> get;
    // nullptr: read-only; false: the set is refused (set-not-supported)
    std::function<bool(const AutoValue&)> set;
    std::function<AutoValue(const AutoArgs&)> call;
    std::function<HostWaitStart(const AutoArgs&, CHostWait::Completion)> wait;

    bool ReadOnly() const { return kind == AutoKind::Property && !set; }
};

using AutoMemberTable = std::vector<AutoMember>;

// What the members need of the window; entries left empty do nothing.
struct AutomationWindow {
    std::function<void(bool show)> Show;
    std::function<void(bool show)> ShowToolBar;
    std::function<void(bool show)> ShowStatusBar;
    std::function<void()> ApplyFont;        // the screen font from Wnd, then a repaint
    std::function<void()> ApplyColorScheme; // Wnd.ColorScheme on the view
    std::function<void()> CursorMoved;      // crosshairs and scrolling follow the cursor
    std::function<int()> CaretBlinkTime;   // the desktop's cursor flash time, ms
    std::function<void()> RefreshCommands; // menu checks and enabling follow Wnd at once
};
AutomationWindow& AutoWindow();

// The object paths the reference properties give.
inline constexpr const char* kApplicationPath = "/com/quillmark/OrvaneTerm";
inline constexpr const char* kSessionPath = "/com/quillmark/OrvaneTerm/Session";
inline constexpr const char* kScreenPath = "/com/quillmark/OrvaneTerm/Session/Screen";

const AutoMemberTable& ApplicationMembers();
const AutoMemberTable& SessionMembers();
const AutoMemberTable& ScreenMembers();

// The member of that name, or nullptr.
const AutoMember* FindMember(const AutoMemberTable& table, const std::string& name);

// Helpers the tables share.
inline std::int32_t AutoInt(const AutoValue& v) { return std::get<std::int32_t>(v); }
inline const std::string& AutoText(const AutoValue& v) { return std::get<std::string>(v); }
inline AutoValue AutoBool(bool b) { return std::int32_t(b ? 1 : 0); }
std::string LowerText(std::string text);
// The first of `words` that `text` (lower-cased) equals, as its index, or -1.
int WordIndex(const std::string& text, const std::vector<const char*>& words);

// The bus signature of a type: n, i, s, b, o, q.
char AutoSignature(AutoType type);
// "name(arguments)result" of a method, "name:type" of a property, " ro" after a read-only one.
std::string DescribeMember(const AutoMember& m);
