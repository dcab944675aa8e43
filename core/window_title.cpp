/*
 * Builds the main window's title from the custom title, if one is set, or else from the session
 * fields of Wnd, and hands it to the UI sink. The setters only store their value;
 * UpdateWindowTitle must follow for the window to show it.
 */
#include "core/window_title.h"

#include "core/product_name.h"
#include "core/wnd_data.h"
#include "platform/ui_sink.h"

#include <mutex>
#include <strings.h>

namespace {

constexpr size_t kCustomTitleChars = 63;

// Guards the two custom-title fields below, not the Wnd fields that WindowTitle reads.
std::mutex g_lock;
bool m_bCustomTitle = false;
std::string m_szCustomTitle;

std::string WithoutSessionExtension(std::string name)
{
    for (const char* ext : {".dcnf", ".pcnf", ".cnf"}) {
        const size_t n = std::char_traits<char>::length(ext);
        if (name.size() >= n && ::strcasecmp(name.c_str() + name.size() - n, ext) == 0) {
            name.resize(name.size() - n);
            // One extension at most is removed: "a.cnf.cnf" becomes "a.cnf".
            break;
        }
    }
    return name;
}

} // namespace

void SetCustomTitle(const std::string& title)
{
    std::lock_guard<std::mutex> guard(g_lock);
    m_bCustomTitle = true;
    m_szCustomTitle = title.substr(0, kCustomTitleChars - 1);
}

void ClearCustomTitle()
{
    std::lock_guard<std::mutex> guard(g_lock);
    m_bCustomTitle = false;
    m_szCustomTitle.clear();
}

std::string WindowTitle()
{
    std::string title = ProductName;
    bool custom = false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The flag decides, not the text, so an empty custom title still replaces the product
        // name.
        if ((custom = m_bCustomTitle))
            title = m_szCustomTitle;
    }
    if (!custom && Wnd.szSessionTitle[0] != '\0') {
        if (Wnd.bPrinterInstance || Wnd.nSessionType != 2)
            title += " Printer";
        title += " - " + WithoutSessionExtension(Wnd.szSessionTitle);
    }
    if (Wnd.bModified)
        title += " *";
    return title;
}

void UpdateWindowTitle() { UiSink().SetWindowTitle(WindowTitle()); }

void MarkConfigurationModified()
{
    Wnd.bModified = 1;
    UpdateWindowTitle();
}
