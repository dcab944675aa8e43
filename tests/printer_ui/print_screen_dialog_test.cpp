// The print-screen setup dialog over the private CUPS daemon: its controls from the
// [PrintScreen] settings, the destination's enabling, OK storing only what changed, Cancel
// dropping a Properties edit, Browse, and the controls' help.
#include "private_cups.h"

#include "core/ui/session_file_dialogs.h"
#include "core/ui/window_helpers.h"
#include "core/wnd_data.h"
#include "printer/printer_properties.h"
#include "platform/string_table.h"
#include "printer/ui/print_screen_dialog.h"
#include "tests/core/fake_ui_sink.h"
#include "tests/support/on_modal_open.h"
#include "tests/support/string_table_fixture.h"
#include "tests/support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QWhatsThis>
#include <gtest/gtest.h>

namespace {

// Qt shows a QWhatsThis text in a private top-level widget of class QWhatsThat. There is no public
// call that asks for it, so it is found by its class name among the visible top-level widgets.
bool HelpPopupShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QString(w->metaObject()->className()) == "QWhatsThat")
            return true;
    return false;
}

class PrintScreenDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cups->Error(), "") << "the tests need their own CUPS daemon";
        ASSERT_TRUE(LoadSourceStringTable());
        // Resets the whole of Wnd, so the file name has to be set after it.
        PrintScreenOnSecondQueue(kLandscape);
        SetText(Wnd.szPrintScreenFileName, "screen.txt");
    }
    void TearDown() override
    {
        // The help popup is a top-level window of its own, and one left open would make
        // HelpPopupShown true in the next test.
        QWhatsThis::hideText();
        // The block is an array owned through Wnd. It is freed here because the next SetUp
        // overwrites Wnd, pointer included.
        delete[] Wnd.pPrintScreenDevMode;
        Wnd.pPrintScreenDevMode = nullptr;
    }

    // Opens the dialog and lets act work on it. The handler is registered first because
    // RunPrintScreenDialog returns only when the dialog has closed, so act has to end by clicking
    // OK (1) or Cancel (2). The result tells whether a setting changed.
    bool Run(std::function<void(QDialog&)> act)
    {
        OnOpen([act](QDialog& d) {
            EXPECT_EQ(d.objectName(), "dlg4009");
            act(d);
        });
        return RunPrintScreenDialog(nullptr);
    }
    // Copies the bytes, so a block taken before a run can still be compared after the dialog has
    // replaced the stored one.
    std::vector<unsigned char> Block() const
    {
        return {Wnd.pPrintScreenDevMode, Wnd.pPrintScreenDevMode + Wnd.nPrintScreenDevModeSize};
    }
    PrinterProperties Stored() const
    {
        return ReadPrinterProperties(Wnd.pPrintScreenDevMode, Wnd.nPrintScreenDevModeSize);
    }

    PrivateCups* cups = &SharedPrivateCups();
    FakeUiSink sink;
};

TEST_F(PrintScreenDialogTest, ControlsShowTheSettingsAndTheDestinationEnablesItsOwn)
{
    Wnd.bPrintScreenToFile = 1;
    Wnd.bPrintScreenAppend = 1;
    // 0 is the spin box's minimum, so this checks that the lowest value is shown as it is and not
    // raised to 1.
    Wnd.nPrintScreenCopies = 0;
    const bool changed = Run([](QDialog& d) {
        EXPECT_EQ(Ctl<QComboBox>(d, 5195).currentText(), "Second");
        EXPECT_EQ(Ctl<QSpinBox>(d, 5198).minimum(), 0);
        EXPECT_EQ(Ctl<QSpinBox>(d, 5198).maximum(), 32767);
        EXPECT_EQ(Ctl<QSpinBox>(d, 5198).value(), 0);
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5202).isChecked());
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5203).isChecked());
        EXPECT_EQ(Ctl<QLineEdit>(d, 5204).text(), "screen.txt");
        EXPECT_EQ(Ctl<QLineEdit>(d, 5204).maxLength(), 260);
        EXPECT_TRUE(Ctl<QCheckBox>(d, 5205).isChecked());
        EXPECT_EQ(d.focusWidget(), &Ctl<QLineEdit>(d, 5204));
        // Checks that each listed control has the given enabled state and names the control that
        // differs.
        auto enabled = [&d](std::initializer_list<unsigned> ids, bool on) {
            for (unsigned id : ids)
                EXPECT_EQ(Ctl<QWidget>(d, id).isEnabled(), on) << id;
        };
        // With the file as destination the printer's controls are disabled, the checked landscape
        // radio 5202 among them. The click on 5207 below swaps the two groups.
        enabled({5195, 5196, 5198, 5201, 5202}, false);
        enabled({5204, 5205, 5206}, true);
        Ctl<QRadioButton>(d, 5207).click();
        enabled({5195, 5196, 5198, 5201, 5202}, true);
        enabled({5204, 5205, 5206}, false);
        Ctl<QPushButton>(d, 2).click();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(Wnd.bPrintScreenToFile, 1) << "Cancel changes nothing";
    EXPECT_EQ(Wnd.bModified, 0);
}

TEST_F(PrintScreenDialogTest, OkStoresOnlyWhatChanged)
{
    const std::vector<unsigned char> before = Block();
    // The first run presses OK with no edit. The result, bModified and every byte of the block
    // must stay as they were, so an untouched dialog does not rewrite the block.
    EXPECT_FALSE(Run([](QDialog& d) { Ctl<QPushButton>(d, 1).click(); }));
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_EQ(Block(), before);

    // The second run changes printer, copies and orientation together. Each must arrive both in
    // its own Wnd field and in the block, which is read back through Stored.
    EXPECT_TRUE(Run([](QDialog& d) {
        Ctl<QComboBox>(d, 5195).setCurrentText("Capture");
        Ctl<QSpinBox>(d, 5198).setValue(3);
        Ctl<QRadioButton>(d, 5201).click();
        Ctl<QPushButton>(d, 1).click();
    }));
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_STREQ(Wnd.szPrintScreenPrinterName, "Capture");
    EXPECT_EQ(Wnd.nPrintScreenCopies, 3);
    EXPECT_EQ(Wnd.nPrintScreenOrientation, kPortrait);
    const PrinterProperties p = Stored();
    EXPECT_EQ(p.device, "Capture") << "the block of the other printer is rebuilt";
    EXPECT_EQ(p.copies, 3);
    EXPECT_EQ(p.orientation, kPortrait);
}

TEST_F(PrintScreenDialogTest, PropertiesIsThePageSetupAndCancelDropsItsEdit)
{
    const std::vector<unsigned char> before = Block();
    // Cancel (2) goes first and OK (1) second. Both passes thus start from the landscape block of
    // SetUp; after an OK the stored block would already be portrait, and the comparison with
    // before would fail.
    for (const unsigned close : {2u, 1u}) {
        bool setupOpened = false;
        const bool changed = Run([&](QDialog& d) {
            // Registered before the click on 5196, because the page setup runs modally inside that
            // click. It has closed again when click returns, so the radio can be checked on the
            // next line.
            OnOpen<QPageSetupDialog>([&](QPageSetupDialog& setup) {
                setupOpened = true;
                EXPECT_EQ(setup.printer()->printerName(), "Second");
                // "portrait" is the object name that Qt's own page setup gives its radio button,
                // so the lookup depends on Qt's dialog and not on this program's control ids.
                auto* portrait = setup.findChild<QRadioButton*>("portrait");
                ASSERT_NE(portrait, nullptr);
                portrait->click();
                setup.accept();
            });
            Ctl<QPushButton>(d, 5196).click();
            EXPECT_TRUE(Ctl<QRadioButton>(d, 5201).isChecked()) << "the result's orientation is shown";
            Ctl<QPushButton>(d, close).click();
        });
        EXPECT_TRUE(setupOpened) << close;
        EXPECT_EQ(changed, close == 1) << close;
        if (close == 2)
            EXPECT_EQ(Block(), before) << "Cancel keeps the stored block";
    }
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_EQ(Wnd.nPrintScreenOrientation, kPortrait);
    EXPECT_EQ(Stored().orientation, kPortrait);
    EXPECT_GT(Stored().paperSize, 0) << "the page setup's paper is kept";
}

TEST_F(PrintScreenDialogTest, BrowseChoosesThePrintFile)
{
    TempDir dir;
    const std::string chosen = dir.File("screens.prn");
    Run([&](QDialog& d) {
        // SetUp leaves the printer as destination, which disables Browse (5206). Qt ignores click
        // on a disabled button, so the file destination has to be chosen first.
        Ctl<QRadioButton>(d, 5203).click();
        // The file dialog opens inside the click on 5206, so its handler must be waiting by then.
        // It selects the path and accepts as a user would.
        OnOpen<SessionFileDialog>([&](SessionFileDialog& files) {
            files.selectFile(QString::fromStdString(chosen));
            files.accept();
        });
        Ctl<QPushButton>(d, 5206).click();
        EXPECT_EQ(Ctl<QLineEdit>(d, 5204).text().toStdString(), chosen);
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_STREQ(Wnd.szPrintScreenFileName, chosen.c_str());
    EXPECT_EQ(Wnd.bPrintScreenToFile, 1);
}

TEST_F(PrintScreenDialogTest, F1AndTheOrientationRadiosRightClickShowTheirHelp)
{
    bool f1 = false, portrait = false, landscape = false;
    std::vector<std::string> missing;
    Run([&](QDialog& d) {
        // The controls are found by object name: "ctl5195" matches, and mid(3) leaves "5195" as
        // the id. A control added to the dialog later is therefore checked too, with no list to
        // keep up.
        for (QWidget* control : d.findChildren<QWidget*>(QRegularExpression("^ctl\\d+$"))) {
            const unsigned id = control->objectName().mid(3).toUInt();
            // Ids without a help string are collected and not asserted one by one, so that a
            // single failure lists them all.
            if (id != 1 && id != 2 && !LoadResString(HelpIdOf(id)))
                missing.push_back(std::to_string(id)); // OK and Cancel have none
        }
        QWidget& printers = Ctl<QComboBox>(d, 5195);
        printers.setFocus();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // sendEvent delivers the key to the combo box before it returns, so the popup can be
        // looked for on the next line.
        QApplication::sendEvent(&printers, &key);
        f1 = HelpPopupShown();
        // Hidden before the next check, which would otherwise find this popup and pass without one
        // of its own.
        QWhatsThis::hideText();
        // Each radio is paired with the flag that takes its result. Both are tried because each
        // has to answer the right click itself.
        for (auto [id, shown] : {std::pair{5201u, &portrait}, std::pair{5202u, &landscape}}) {
            QWidget& radio = Ctl<QRadioButton>(d, id);
            const QPoint at = radio.mapToGlobal(QPoint(3, 3));
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3), at);
            QApplication::sendEvent(&radio, &menu);
            *shown = HelpPopupShown();
            QWhatsThis::hideText();
        }
        Ctl<QPushButton>(d, 2).click();
    });
    EXPECT_TRUE(f1);
    EXPECT_TRUE(portrait);
    EXPECT_TRUE(landscape);
    EXPECT_TRUE(missing.empty()) << "controls without help: " << ::testing::PrintToString(missing);
}

} // namespace
