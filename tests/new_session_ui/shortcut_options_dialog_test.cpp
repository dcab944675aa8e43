/*
 * Opens the modal shortcut options dialog and works it from inside. The callback handed to OnOpen
 * has to be registered before RunShortcutOptionsDialog, because that call returns only once the
 * callback has closed the dialog. Its result, and then LoadShortcutLocations, show what was kept.
 * The fixture points both configuration variables into a temporary folder.
 */
#include "dialogs/ui/shortcut_options_dialog.h"

#include "../support/help_popup.h"
#include "../support/on_modal_open.h"
#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"
#include "dialogs/session_shortcuts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ShortcutOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog opens without
        // its texts.
        ASSERT_TRUE(LoadSourceStringTable());
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        ::setenv("ORVANE_MACHINE_CONFIG", dir.File("machine").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("ORVANE_MACHINE_CONFIG");
    }
    TempDir dir;
};

TEST_F(ShortcutOptions, OkStoresTheBoxesAndTheFolderCancelNothing)
{
    OnOpen([](QDialog& d) {
        EXPECT_TRUE(Ctl<QCheckBox>(d, 5191).isChecked()); // the default: the sessions menu folder
        EXPECT_FALSE(Ctl<QLineEdit>(d, 5183).isEnabled());
        // Clicks toggle: 5191 starts checked and is cleared here, while 5189 and 5193 become
        // checked. That leaves the desktop and custom folder bits.
        Ctl<QCheckBox>(d, 5189).click();
        Ctl<QCheckBox>(d, 5191).click();
        Ctl<QCheckBox>(d, 5193).click();
        EXPECT_TRUE(Ctl<QLineEdit>(d, 5183).isEnabled());
        EXPECT_TRUE(Ctl<QPushButton>(d, 5058).isEnabled());
        Ctl<QLineEdit>(d, 5183).setText("~/Links");
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunShortcutOptionsDialog(nullptr));
    ShortcutLocations stored = LoadShortcutLocations();
    EXPECT_EQ(stored.bits, kShortcutDesktop | kShortcutCustomFolder);
    EXPECT_EQ(stored.customFolder, "~/Links");

    OnOpen([](QDialog& d) {
        // Toggles one more box before rejecting, so a dialog that stored on click would alter the
        // bits checked below.
        Ctl<QCheckBox>(d, 5190).click();
        d.reject();
    });
    EXPECT_FALSE(RunShortcutOptionsDialog(nullptr));
    EXPECT_EQ(LoadShortcutLocations().bits, kShortcutDesktop | kShortcutCustomFolder);
}

TEST_F(ShortcutOptions, F1AndRightClickShowTheHelpOfEachControl)
{
    std::vector<unsigned> missing;
    OnOpen([&](QDialog& d) {
        // Filled by reference while the dialog is open and compared after it has closed.
        missing = ControlsWithoutHelp(d, {1, 2});
        EXPECT_TRUE(F1ShowsHelp(Ctl<QWidget>(d, 5189)));
        EXPECT_TRUE(RightClickShowsHelp(Ctl<QWidget>(d, 5183))); // disabled while 5193 is clear
        d.reject();
    });
    EXPECT_FALSE(RunShortcutOptionsDialog(nullptr));
    EXPECT_EQ(missing, std::vector<unsigned>()) << "controls without a help text";
}

} // namespace
