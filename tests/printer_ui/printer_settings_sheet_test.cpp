// The printer settings sheet over the private CUPS daemon: the printer combo lists its
// queues, a printer that is gone falls back to the default queue, OK stores what changed,
// and "Properties" is the page setup dialog of the chosen queue.
#include "private_cups.h"

#include "core/wnd_data.h"
#include "core/ui/window_helpers.h"
#include "platform/string_table.h"
#include "printer/printer_properties.h"
#include "printer/ui/printer_settings_sheet.h"
#include "tests/core/fake_ui_sink.h"
#include "tests/support/help_popup.h"
#include "tests/support/on_modal_open.h"
#include "tests/support/string_table_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWhatsThis>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Looks for the control inside the named page, because the two pages share ids: 5183 is the copies
// on page106 and the timeout on page107. A missing page or control throws with both names, where a
// null reference would crash the test.
template <class W>
W& Ctl(QDialog& d, const char* page, unsigned id)
{
    QWidget* p = d.findChild<QWidget*>(QString::fromLatin1(page));
    W* w = p ? p->findChild<W*>(QStringLiteral("ctl%1").arg(id)) : nullptr;
    if (!w)
        throw std::runtime_error(std::string(page) + ": no control " + std::to_string(id));
    return *w;
}
constexpr const char* kSendTo = "page106";
constexpr const char* kPreferences = "page107";

// Searches the whole dialog, for the buttons that the tests press without naming a page: OK (1),
// Cancel (2) and Properties (1025).
void Button(QDialog& d, unsigned id)
{
    d.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id))->click();
}

class PrinterSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cups->Error(), "") << "the tests need their own CUPS daemon";
        ASSERT_TRUE(LoadSourceStringTable());
        // Resets Wnd, so the settings below have to follow it.
        PrinterSessionOnSecondQueue();
        Wnd.nConnection = 1;
        SetText(Wnd.szPrinterFileName, "out.prn");
        Wnd.nPrinterOrientation = kPortrait;
        // The block names the same printer as szPrinterName. If they differed, the sheet would
        // rebuild the block, and the case that changes nothing would no longer start from a
        // matching pair.
        NewPrinterProperties(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize, "Second", 1, kPortrait);
    }
    void TearDown() override
    {
        // Frees the array that Wnd points to and clears the pointer, so that the next SetUp
        // neither loses nor reuses it.
        delete[] Wnd.pPrinterDevMode;
        Wnd.pPrinterDevMode = nullptr;
    }

    // Registers act before the sheet opens, because RunPrinterSettingsSheet returns only when the
    // sheet has closed. act must therefore press OK or Cancel; the result tells whether a setting
    // changed.
    bool Run(std::function<void(QDialog&)> act)
    {
        OnOpen(std::move(act));
        return RunPrinterSettingsSheet(nullptr, "Printer settings");
    }
    PrinterProperties Stored() const { return ReadPrinterProperties(Wnd.pPrinterDevMode, Wnd.nPrinterDevModeSize); }

    PrivateCups* cups = &SharedPrivateCups();
    FakeUiSink sink;
};

TEST_F(PrinterSheetTest, TheComboListsDefaultAndTheQueuesAndSelectsTheConfiguredOne)
{
    QStringList items;
    Run([&](QDialog& d) {
        auto& combo = Ctl<QComboBox>(d, kSendTo, 5004);
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        EXPECT_EQ(combo.currentText(), "Second");
        Button(d, 2);
    });
    // "Default" stands first, followed by the two queues that the private daemon has in its
    // printers.conf.
    EXPECT_EQ(items, QStringList({"Default", "Capture", "Second"}));
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(PrinterSheetTest, APrinterThatIsGoneIsToldAndTheDefaultQueueIsTakenAndKept)
{
    // No queue has this name, while the block from SetUp still names "Second". Name and block must
    // both end on the fallback.
    SetText(Wnd.szPrinterName, "Gone");
    QString shown;
    Run([&](QDialog& d) {
        shown = Ctl<QComboBox>(d, kSendTo, 5004).currentText();
        Button(d, 2);
    });
    // "Capture" is the DefaultPrinter of the private daemon, so it shows that the fallback follows
    // CUPS and is not simply the last printer used.
    EXPECT_EQ(shown, "Capture");
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.find("Gone"), std::string::npos) << sink.boxes[0].text;
    // The message text is a format string; a "%s" left in it would mean the printer's name was not
    // put in.
    EXPECT_EQ(sink.boxes[0].text.find("%s"), std::string::npos);
    EXPECT_STREQ(Wnd.szPrinterName, "Capture");
    EXPECT_EQ(Stored().device, "Capture");
    EXPECT_EQ(Wnd.bModified, 1) << "the fallback is saved even after Cancel";
}

TEST_F(PrinterSheetTest, OkStoresOnlyWhatChangedAndTheFileDestinationKeepsTheOrientation)
{
    // edit runs while the sheet is open, and check after it has closed and stored. modified is the
    // expected result of Run and also the expected bModified.
    struct Case {
        const char* name;
        std::function<void(QDialog&)> edit;
        bool modified;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"nothing", [](QDialog&) {}, false, [] { EXPECT_STREQ(Wnd.szPrintTo, "Printer"); }},
        {"copies", [](QDialog& d) { Ctl<QSpinBox>(d, kSendTo, 5183).setValue(3); }, true,
         [&] {
             EXPECT_EQ(Wnd.nPrinterCopies, 3);
             EXPECT_EQ(Stored().copies, 3);
         }},
        {"file, landscape",
         [](QDialog& d) {
             // Landscape is clicked while the printer is still the destination. The next click
             // chooses the file and disables radio 5180, on which a click would then do nothing.
             // The orientation chosen before must be stored all the same.
             Ctl<QRadioButton>(d, kSendTo, 5180).click();
             Ctl<QRadioButton>(d, kSendTo, 5001).click();
             EXPECT_TRUE(Ctl<QLineEdit>(d, kSendTo, 1507).isEnabled());
             EXPECT_FALSE(Ctl<QComboBox>(d, kSendTo, 5004).isEnabled());
             EXPECT_FALSE(Ctl<QRadioButton>(d, kSendTo, 5180).isEnabled());
             // The file name and append controls can be edited only now that the file is the
             // destination.
             Ctl<QLineEdit>(d, kSendTo, 1507).setText("jobs.prn");
             Ctl<QCheckBox>(d, kSendTo, 5178).setChecked(true);
         },
         true,
         [] {
             EXPECT_STREQ(Wnd.szPrintTo, "File");
             EXPECT_STREQ(Wnd.szPrinterFileName, "jobs.prn");
             EXPECT_EQ(Wnd.bPrinterAppend, 1);
             EXPECT_EQ(Wnd.nPrinterOrientation, kLandscape);
         }},
        {"another queue",
         [](QDialog& d) { Ctl<QComboBox>(d, kSendTo, 5004).setCurrentText("Capture"); }, true,
         [&] {
             EXPECT_STREQ(Wnd.szPrinterName, "Capture");
             EXPECT_EQ(Stored().device, "Capture") << "a block of another printer is rebuilt";
         }},
    };
    for (const Case& c : cases) {
        // TearDown comes first so that the block is freed while Wnd still points to it; SetUp
        // alone would overwrite the pointer. The last case's block is freed by the TearDown that
        // gtest runs.
        TearDown(); // each case starts from the fixture's session
        SetUp();
        const bool changed = Run([&](QDialog& d) {
            c.edit(d);
            Button(d, 1);
        });
        EXPECT_EQ(changed, c.modified) << c.name;
        EXPECT_EQ(Wnd.bModified, c.modified ? 1 : 0) << c.name;
        c.check();
    }
}

TEST_F(PrinterSheetTest, PropertiesIsThePageSetupOfTheQueueAndItsChangeAloneIsKept)
{
    bool setupOpened = false;
    const bool changed = Run([&](QDialog& d) {
        // The page setup runs modally inside the click on 1025, so its handler is registered ahead
        // of that click and has finished when Button returns.
        OnOpen<QPageSetupDialog>([&](QPageSetupDialog& setup) {
            setupOpened = true;
            EXPECT_EQ(setup.printer()->printerName(), "Second");
            auto* landscape = setup.findChild<QRadioButton*>("landscape");
            ASSERT_NE(landscape, nullptr);
            landscape->click();
            setup.accept();
        });
        Button(d, 1025);
        // The sheet's own radio must follow the page setup at once, since OK stores what the sheet
        // shows.
        EXPECT_TRUE(Ctl<QRadioButton>(d, kSendTo, 5180).isChecked()) << "the result's orientation is shown";
        Button(d, 1);
    });
    EXPECT_TRUE(setupOpened);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Wnd.bModified, 1);
    const PrinterProperties p = Stored();
    EXPECT_EQ(p.device, "Second");
    EXPECT_EQ(p.orientation, kLandscape);
    // The fields mask tells which members of the block are set, so the paper size is read only
    // together with its bit.
    EXPECT_TRUE(p.fields & kFieldPaperSize);
    EXPECT_GT(p.paperSize, 0) << "the queue's paper as its DMPAPER number";
    EXPECT_EQ(Wnd.nPrinterOrientation, kLandscape);
}

// F1 on the focused control and a right click on any control of either page show its help.
TEST_F(PrinterSheetTest, F1AndRightClickShowTheHelpOfEachControl)
{
    std::vector<std::string> missing;
    Run([&](QDialog& d) {
        // findChildren goes through both pages, also the one that is not in front, so one pass
        // covers the controls of the whole sheet.
        for (QWidget* control : d.findChildren<QWidget*>(QRegularExpression("^ctl\\d+$"))) {
            const unsigned id = control->objectName().mid(3).toUInt();
            if (id == 1 || id == 2 || id == 12321 || id == 5008 || id == 5009)
                continue; // the sheet's buttons, and the two checks without a meaning
            // HelpIdOf turns the control id into the id of its help string. Ids without a string
            // are collected, so that one failure names them all.
            if (!LoadResString(HelpIdOf(id)))
                missing.push_back(std::to_string(id));
        }
        auto& copies = Ctl<QSpinBox>(d, kSendTo, 5183);
        copies.setFocus();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // The key goes straight to the spin box, and sendEvent returns after it was handled, so
        // the popup is up by the next line if there is one.
        QApplication::sendEvent(&copies, &f1);
        EXPECT_TRUE(HelpPopupShown()) << "F1";
        // Without this the popup of F1 would still be visible and would satisfy the right-click
        // check below.
        QWhatsThis::hideText();
        auto& landscape = Ctl<QRadioButton>(d, kSendTo, 5180);
        const QPoint at = landscape.mapToGlobal(QPoint(3, 3));
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), at);
        QApplication::sendEvent(&landscape, &click);
        EXPECT_TRUE(HelpPopupShown()) << "right click";
        QWhatsThis::hideText();
        Button(d, 2);
    });
    EXPECT_EQ(missing, std::vector<std::string>()) << "controls without a help text";
}

TEST_F(PrinterSheetTest, PreferencesStoreTheirSevenSettingsAndTheSnaControlsFollowTheConnection)
{
    // Connection 0 is the one that enables the SNA controls, and 1 disables them. The other
    // settings must be stored the same way in both cases.
    for (const int connection : {0, 1}) {
        TearDown(); // each case starts from the fixture's session
        SetUp();
        // Set after SetUp, which has put the connection back to 1.
        Wnd.nConnection = std::int16_t(connection);
        Wnd.bRemoveLeadingFF = 1;
        bool snaEnabled = false, otherEnabled = false;
        Run([&](QDialog& d) {
            // True only if all three controls are enabled, the label 5188 included, so on
            // connection 0 a single one left disabled fails the test.
            snaEnabled = Ctl<QCheckBox>(d, kPreferences, 5007).isEnabled() &&
                         Ctl<QLabel>(d, kPreferences, 5188).isEnabled() &&
                         Ctl<QCheckBox>(d, kPreferences, 5008).isEnabled();
            otherEnabled = Ctl<QCheckBox>(d, kPreferences, 5005).isEnabled();
            // Shows the bRemoveLeadingFF set above. The box is not touched, and the setting must
            // still be 1 after OK.
            EXPECT_TRUE(Ctl<QCheckBox>(d, kPreferences, 5005).isChecked());
            Ctl<QCheckBox>(d, kPreferences, 5010).setChecked(true);
            // On this page 5183 is the timeout, so the value must arrive in nPrinterTimeout and
            // not in the copies.
            Ctl<QSpinBox>(d, kPreferences, 5183).setValue(40);
            Button(d, 1);
        });
        EXPECT_EQ(snaEnabled, connection == 0) << connection;
        EXPECT_TRUE(otherEnabled);
        EXPECT_EQ(Wnd.bSendCRLFAtEndOfJob, 1);
        EXPECT_EQ(Wnd.nPrinterTimeout, 40);
        EXPECT_EQ(Wnd.bRemoveLeadingFF, 1);
        EXPECT_EQ(Wnd.bModified, 1);
    }
}

} // namespace
