/*
 * Checks the text that UpdateWindowTitle builds from the global record Wnd and hands to the UI
 * sink. Each case starts from a fresh record, fills in the session file name, type, printer
 * instance and modified mark, sets or clears a custom title, and compares what TitleSink received.
 */
#include "core/window_title.h"

#include "core/wnd_data.h"
#include "fake_ui_sink.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* session;
    std::int16_t sessionType;
    std::uint8_t printerInstance;
    std::uint8_t modified;
    const char* custom; // nullptr: none
    const char* expected;
};

class TitleSink : public FakeUiSink {
public:
    void SetWindowTitle(const std::string& t) override { title = t; }
    std::string title;
};

TEST(WindowTitle, FromSessionTypeFileAndModifiedMark)
{
    // One known extension is removed, whatever its case, so a.dcnf.cnf gives a.dcnf and .dcnf
    // leaves an empty name. Other endings such as .txt stay. Type 0 or 1, or the printer instance
    // flag, selects the printer title. A long custom title is cut to 62 characters.
    const TitleCase cases[] = {
        {"", 2, 0, 0, nullptr, "Orvane"},
        {"", 2, 0, 1, nullptr, "Orvane *"},
        {"Host A.dcnf", 2, 0, 0, nullptr, "Orvane - Host A"},
        {"HOST.DCNF", 2, 0, 1, nullptr, "Orvane - HOST *"},
        {"old.cnf", 2, 0, 0, nullptr, "Orvane - old"},
        {"lp.pcnf", 1, 0, 0, nullptr, "Orvane Printer - lp"},
        {"lp.pcnf", 0, 0, 0, nullptr, "Orvane Printer - lp"},
        {"disp.dcnf", 2, 1, 0, nullptr, "Orvane Printer - disp"},
        {"notes.txt", 2, 0, 0, nullptr, "Orvane - notes.txt"},
        {"a.dcnf.cnf", 2, 0, 0, nullptr, "Orvane - a.dcnf"},
        {".dcnf", 2, 0, 0, nullptr, "Orvane - "},
        {"Host A.dcnf", 2, 0, 1, "Payroll", "Payroll *"},
        {"", 2, 0, 0, "Orvane", "Orvane"},
        {"", 2, 0, 0, "0123456789012345678901234567890123456789012345678901234567890123456789",
         "01234567890123456789012345678901234567890123456789012345678901"},
    };
    TitleSink sink;
    for (const auto& c : cases) {
        Wnd = CWndData{};
        SetText(Wnd.szSessionTitle, c.session);
        Wnd.nSessionType = c.sessionType;
        Wnd.bPrinterInstance = c.printerInstance;
        Wnd.bModified = c.modified;
        if (c.custom)
            SetCustomTitle(c.custom);
        else
            ClearCustomTitle();
        UpdateWindowTitle();
        EXPECT_EQ(sink.title, c.expected) << c.session << " " << (c.custom ? c.custom : "");
    }
    ClearCustomTitle();
}

} // namespace
