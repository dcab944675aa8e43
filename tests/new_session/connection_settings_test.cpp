/*
 * Checks how the connection pages turn typed text into values and move them to and from a CWndData
 * record. The usual path is to read the settings from a record, edit a copy and store it back; the
 * store reports whether a value differed and, for TN, whether the code page or the printer was
 * concerned. The Apply functions write a page's answers into a record without such a report. The
 * kind of session decides which fields take part.
 */
#include "dialogs/connection_settings.h"

#include "core/wnd_data.h"

#include <gtest/gtest.h>

namespace {

// A display session over TN3270: in this record type 2 is a display and 0 a printer, while
// connection 1 is TN and 0 is SNA. Its fields are filled so that an edit in a test really differs
// from what is stored.
CWndData DisplayTn()
{
    CWndData w;
    w.nSessionType = 2;
    w.nConnection = 1;
    w.nHostCodePageID = 10009;
    SetText(w.szHostName, "host.example");
    w.nPortNumber = 23;
    SetText(w.szModelName, "IBM 3270 Model 2 (24 x 80)");
    SetText(w.szDeviceName, "DEV1");
    w.bTN3270E = 1;
    w.bAssociatedPrinterDefined = 1;
    SetText(w.szAssociatedPrinter, "/home/u/Print.pcnf");
    return w;
}

// Digits are read up to the first other character, so 992x gives 992 but x23 gives nothing.
// 4294967319 is 2^32 + 23 and would pass as port 23 if the number wrapped at 32 bits.
TEST(ParsePort, RefusesOutsideOneTo65535)
{
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    } cases[] = {
        {"23", 23},       {"1", 1},        {"65535", 65535}, {"992x", 992},           {"0", std::nullopt},
        {"65536", std::nullopt}, {"4294967319", std::nullopt}, {"", std::nullopt}, {"x23", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePort(c.text), c.port) << c.text;
}

// Text without a number means 0, not a refusal. The largest accepted value, 32767, also fits when
// turned into milliseconds: 32767 * 60000 = 1966020000, below the 32-bit limit of 2147483647.
TEST(ParseTimeoutMinutes, RefusesWhatWouldOverflow)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> minutes;
    } cases[] = {
        {"", 0}, {"abc", 0}, {"0", 0}, {"15", 15}, {"32767", 32767}, {"32768", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTimeoutMinutes(c.text), c.minutes) << c.text;
}

// The first flag stands for a printer, the second for SNA. A model that does not suit the page is
// replaced: a printer model on a display page becomes Model 2, a display model on a TN printer
// page becomes IBM-3287-1, and a printer over SNA has no model.
TEST(ModelChoices, ByKindAndTransport)
{
    EXPECT_EQ(ModelChoices(false, false).size(), 4u);
    EXPECT_EQ(ModelChoices(false, true), DisplayModelNames());
    EXPECT_EQ(ModelChoices(true, false), std::vector<std::string>{"IBM-3287-1"});
    EXPECT_TRUE(ModelChoices(true, true).empty());
    EXPECT_EQ(PageModelName("IBM-3287-1", false, false), "IBM 3270 Model 2 (24 x 80)");
    EXPECT_EQ(PageModelName("IBM 3270 Model 5 (27 x 132)", true, false), "IBM-3287-1");
    EXPECT_EQ(PageModelName("IBM 3270 Model 5 (27 x 132)", false, true), "IBM 3270 Model 5 (27 x 132)");
    EXPECT_EQ(PageModelName("IBM 3270 Model 5 (27 x 132)", true, true), "");
}

// One edit to the settings and the three change flags the store must then report.
struct TnCase {
    const char* what;
    void (*edit)(TnSettings&);
    bool changed;
    bool codePage;
    bool printer;
};

TEST(StoreTnSettings, ChangedExactlyWhenAStoredValueDiffers)
{
    // Names and paths are compared with case, so HOST.example counts as a change. A code page or
    // printer edit sets its own flag besides the general one.
    const TnCase cases[] = {
        {"nothing", [](TnSettings&) {}, false, false, false},
        {"device name", [](TnSettings& v) { v.deviceName = "DEV2"; }, true, false, false},
        {"host name case", [](TnSettings& v) { v.hostName = "HOST.example"; }, true, false, false},
        {"port", [](TnSettings& v) { v.port = 992; }, true, false, false},
        {"model", [](TnSettings& v) { v.modelName = "IBM 3270 Model 4 (43 x 80)"; }, true, false, false},
        {"TN3270E", [](TnSettings& v) { v.tn3270e = false; }, true, false, false},
        {"responses", [](TnSettings& v) { v.responses = true; }, true, false, false},
        {"code page", [](TnSettings& v) { v.codePage = 10010; }, true, true, false},
        {"printer path case", [](TnSettings& v) { v.printer.path = "/home/u/print.pcnf"; }, true, false, true},
        {"printer off", [](TnSettings& v) { v.printer.defined = false; }, true, false, true},
        // a display session has no connect via associate
        {"via associate on a display", [](TnSettings& v) { v.connectViaAssociate = true; }, false, false, false},
    };
    for (const auto& c : cases) {
        CWndData w = DisplayTn();
        // Reading from the same record first makes the settings equal to it, so the edit is the
        // sole possible difference.
        TnSettings v = ReadTnSettings(w);
        c.edit(v);
        const SettingsChange change = StoreTnSettings(v, w);
        EXPECT_EQ(change.any, c.changed) << c.what;
        EXPECT_EQ(change.codePage, c.codePage) << c.what;
        EXPECT_EQ(change.printer, c.printer) << c.what;
        if (c.changed) {
            // a second OK with the same answers changes nothing more
            EXPECT_FALSE(StoreTnSettings(v, w).any) << c.what;
        }
    }
}

// For a printer session the store takes connectViaAssociate but leaves the associated printer and
// TN3270E as they were, although both differ in the answers. Spaces around typed names are
// removed.
TEST(StoreTnSettings, TrimsTypedNamesAndKeepsPrinterFieldsOfAPrinterSession)
{
    CWndData w = DisplayTn();
    w.nSessionType = 0;
    TnSettings v = ReadTnSettings(w);
    v.hostName = "  other.example ";
    v.deviceName = " PRT1 ";
    v.connectViaAssociate = true;
    v.printer = {false, ""};
    v.tn3270e = false;
    EXPECT_TRUE(StoreTnSettings(v, w).any);
    EXPECT_STREQ(w.szHostName, "other.example");
    EXPECT_STREQ(w.szDeviceName, "PRT1");
    EXPECT_EQ(w.bConnectViaAssociate, 1);
    EXPECT_EQ(w.bAssociatedPrinterDefined, 1); // not a printer session's setting
    EXPECT_EQ(w.bTN3270E, 1);
}

// The timeout is kept twice, in minutes and in milliseconds. The record starts with a matching
// pair, 5 and 300000, so that the case without an edit finds no difference.
TEST(StoreSnaSettings, ComparesFieldByField)
{
    struct Case {
        const char* what;
        void (*edit)(SnaSettings&);
        bool changed;
    } cases[] = {
        {"nothing", [](SnaSettings&) {}, false},
        {"LU name", [](SnaSettings& v) { v.luName = "LU02"; }, true},
        {"any resource", [](SnaSettings& v) { v.anyResource = true; }, true},
        {"phone", [](SnaSettings& v) { v.phoneNumber = "555"; }, true},
        {"minutes", [](SnaSettings& v) { v.timeoutMinutes = 32767; }, true},
        {"model", [](SnaSettings& v) { v.modelName = ""; }, true},
    };
    for (const auto& c : cases) {
        CWndData w = DisplayTn();
        w.nConnection = 0;
        SetText(w.szLUName, "LU01");
        w.nNoActivityTimeout = 5;
        w.nNoActivityTimeoutMs = 300000;
        SnaSettings v = ReadSnaSettings(w);
        c.edit(v);
        EXPECT_EQ(StoreSnaSettings(v, w).any, c.changed) << c.what;
        // Holds for the unedited cases as well as for 32767 minutes, so the two timeout fields may
        // not drift apart.
        EXPECT_EQ(w.nNoActivityTimeoutMs, w.nNoActivityTimeout * 60000) << c.what;
    }
}

// Both pages are applied to the same record one after the other, which shows what the second
// overwrites.
TEST(ApplySettingsPages, CopyTheAnswersIntoTheRecord)
{
    CWndData w;
    TnSettings tn;
    tn.codePage = 10012;
    tn.hostName = " h ";
    tn.port = 2323;
    tn.deviceName = " D1 ";
    tn.modelName = "IBM 3270 Model 3 (32 x 80)";
    tn.responses = true;
    tn.printer = {true, "/p/P.pcnf"};
    ApplyTnSettingsPage(tn, w);
    EXPECT_EQ(w.nHostCodePageID, 10012);
    EXPECT_STREQ(w.szHostName, "h");
    EXPECT_EQ(w.nPortNumber, 2323);
    EXPECT_STREQ(w.szDeviceName, "D1");
    EXPECT_STREQ(w.szModelName, "IBM 3270 Model 3 (32 x 80)");
    EXPECT_EQ(w.bResponses, 1);
    EXPECT_EQ(w.bAssociatedPrinterDefined, 1);
    EXPECT_STREQ(w.szAssociatedPrinter, "/p/P.pcnf");

    SnaSettings sna;
    sna.luName = "POOL1";
    sna.phoneNumber = " 123 ";
    sna.timeoutMinutes = 10;
    ApplySnaSettingsPage(sna, w);
    EXPECT_STREQ(w.szLUName, "POOL1");
    EXPECT_STREQ(w.szPhoneNumber, "123");
    EXPECT_EQ(w.nNoActivityTimeoutMs, 600000);
    // The SNA answers have an empty model, and that replaces the Model 3 written by the TN page.
    EXPECT_STREQ(w.szModelName, "");
}

} // namespace
