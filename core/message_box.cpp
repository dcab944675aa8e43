/*
 * Turns string ids or ready text into message boxes, or into at most a log line when the program
 * runs silently. Most calls load their text, test IsSilentMode and hand over to Show, which asks
 * MayWaitForAnswer whether this thread may block. A box that is not waited for has no answer, so
 * the callers put in their own: 0 for MsgBox, IDNO for the formatted form.
 */
#include "core/message_box.h"

#include "core/audit_log.h"
#include "core/product_name.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"

#include <optional>

namespace {

constexpr size_t kPlainChars = 512;
constexpr size_t kFormatChars = 256;

void LogIfTracing(const char* prefix, const std::string& text)
{
    if (Wnd.bTrace)
        WriteAuditLog(prefix + text);
}

// A worker that holds a screen lock must not wait for the user: the user-interface
// thread may be waiting for that lock.
thread_local int t_nNoWaitScopes = 0;

bool MayWaitForAnswer()
{
    // The user-interface thread waits whatever it holds; a worker waits only with no ProcessMutex
    // held and no NoWaitingBoxes alive.
    return UiSink().IsUiThread() || (!ProcessMutex::AnyHeldByThisThread() && t_nNoWaitScopes == 0);
}

// Shows the box; the answer, or nothing when it is not waited for.
std::optional<int> Show(const std::string& text, unsigned type)
{
    const bool wait = MayWaitForAnswer();
    int answer = UiSink().MessageBox(text, ProductName, type, wait);
    if (!wait)
        return std::nullopt;
    return answer;
}

} // namespace

// A count rather than a flag lets scopes nest: after two are opened and one closed, boxes still do
// not wait. The count is per thread, so an object must be destroyed on the thread that made it.
NoWaitingBoxes::NoWaitingBoxes() { ++t_nNoWaitScopes; }
NoWaitingBoxes::~NoWaitingBoxes() { --t_nNoWaitScopes; }

bool IsSilentMode() { return Wnd.bStartedByOle || Wnd.bHllapiMode; }

int MsgBox(unsigned type, unsigned id)
{
    auto text = LoadResString(id, kPlainChars);
    if (!text)
        return 0;
    LogIfTracing("MessageBox: ", *text);
    if (IsSilentMode())
        return 0;
    return Show(*text, type).value_or(0);
}

int ErrorBox(unsigned id) { return MsgBox(MB_OK | MB_ICONSTOP, id); }

int InfoBox(unsigned id) { return MsgBox(MB_OK | MB_ICONINFORMATION, id); }

int MsgBoxFormatArgs(unsigned type, unsigned id, const std::vector<FormatArg>& args)
{
    auto format = LoadResString(id, kFormatChars);
    if (!format)
        return IDNO;
    const std::string text = FormatText(*format, args, kFormatChars);
    if (IsSilentMode()) {
        LogIfTracing("MessageBox: ", text);
        return IDNO;
    }
    return Show(text, type).value_or(IDNO);
}

void ErrorBox2(unsigned id1, unsigned id2)
{
    auto first = LoadResString(id1, kFormatChars);
    if (!first)
        return;
    // Only the first string is required; without the second, the box shows the first followed by
    // the blank lines.
    const std::string text = *first + "\n\n" + LoadResString(id2, kFormatChars).value_or("");
    ErrorBoxText(text);
}

void ErrorBoxText(const std::string& text)
{
    if (IsSilentMode()) {
        LogIfTracing("ERROR: ", text);
        return;
    }
    LogIfTracing("MessageBox: ", text);
    Show(text, MB_OK | MB_ICONSTOP);
}

void ErrorBoxFromThread(unsigned id)
{
    auto text = LoadResString(id, kPlainChars);
    if (!text)
        return;
    if (IsSilentMode()) {
        LogIfTracing("MessageBox: ", *text);
        return;
    }
    // Bypasses Show so that no thread waits here, not even one that MayWaitForAnswer would allow
    // to.
    UiSink().MessageBox(*text, ProductName, MB_OK | MB_ICONSTOP, false);
}

void BeepAsync() { UiSink().Beep(); }
