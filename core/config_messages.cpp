/*
 * Loads a message text, fills in its argument, and shows it as a box or, in the silent modes,
 * answers IDNO without one.
 */
#include "core/config_messages.h"

#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"

bool ConfigSilent() { return Wnd.bStartedByOle || Wnd.bHllapiMode; }

int ConfigMessage(unsigned type, unsigned id, const std::string& arg)
{
    auto format = LoadResString(id, 256);
    if (!format)
        return IDNO;
    std::string text = *format;
    // Replaced as plain text, not formatted, so a "%" inside the path stays as it is.
    if (auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, arg);
    if (ConfigSilent()) {
        ConfigLogLine("MessageBox: " + text);
        return IDNO;
    }
    return UiSink().MessageBox(text, "Orvane", type);
}

void ConfigLogLine(const std::string&)
{
}
