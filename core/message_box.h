// Message boxes by string id, captioned with the product name, owned by the main window
// and mirrored into the diagnostic log. In the silent modes (started by automation, or
// with "/hllapi") no box is shown. A box asked for on a worker thread that holds the
// host-update or screen lock is shown without waiting for the answer, so the lock holder
// never blocks the user-interface thread.
#pragma once

#include "core/format_text.h"
#include "platform/ui_sink.h"

#include <vector>

bool IsSilentMode();

// While one lives, boxes asked for on this worker thread are shown without waiting (a
// thread that another joins, such as the SNA client's).
class NoWaitingBoxes {
public:
    NoWaitingBoxes();
    ~NoWaitingBoxes();
    NoWaitingBoxes(const NoWaitingBoxes&) = delete;
    NoWaitingBoxes& operator=(const NoWaitingBoxes&) = delete;
};

// Loads string `id` (512 characters), logs "MessageBox: <text>" when tracing and shows
// the box unless silent. The answer; 0 when silent, unanswered or the string is missing.
int MsgBox(unsigned type, unsigned id);
int ErrorBox(unsigned id);
int InfoBox(unsigned id);

// String `id` as a printf-style format over `args` (256 characters). Not silent: the box
// without logging. Silent: the log line only. IDNO when silent, unanswered or missing.
int MsgBoxFormatArgs(unsigned type, unsigned id, const std::vector<FormatArg>& args);
template <class... Args>
int MsgBoxFormat(unsigned type, unsigned id, const Args&... args)
{
    return MsgBoxFormatArgs(type, id, {FormatArg(args)...});
}

// String `id1`, an empty line and string `id2` in a stop box; silent: logged as "ERROR: ".
void ErrorBox2(unsigned id1, unsigned id2);
// A stop box of a text that is no string of the table (a host's message); silent: logged as "ERROR: ".
void ErrorBoxText(const std::string& text);

// A stop box for which the caller does not wait: it is shown on the user-interface thread.
void ErrorBoxFromThread(unsigned id);

// The alarm, without waiting; beeps that arrive while one is pending are merged.
void BeepAsync();
