/*
 * Drives the modal font dialog through its controls and checks what it shows and what it leaves in
 * the global Wnd. The run call blocks until the dialog closes, so each test first registers a
 * handler with OnOpen; the handler finds controls by number, acts on them and closes the dialog.
 * Results that have to last are then read from Wnd. The fixture resets Wnd before each test, and
 * the expected lists rely on the DejaVu families being installed.
 */
#include "dialogs/ui/font_dialog.h"

#include "../support/help_popup.h"
#include "../support/on_modal_open.h"
#include "../support/string_table_fixture.h"
#include "core/wnd_data.h"
#include "dialogs/ui/dialog_controls.h"
#include "terminal/ui/screen_fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

class FontDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no dialog is opened without
        // its texts.
        ASSERT_TRUE(LoadSourceStringTable());
        Wnd = CWndData{};
        // Type 2 leads to the screen font; the printer test switches to 1 after this has run.
        Wnd.nSessionType = 2;
        SetText(Wnd.szScreenFontName, "DejaVu Sans Mono");
        SetText(Wnd.szOIAFontName, "DejaVu Sans Mono");
        Wnd.nScreenFontWeight = 400;
        Wnd.nCharHeight = 16;
        Wnd.nCharWidth = 8;
        // Comes last so that the font is made from the face, weight and cell size set above.
        CreateScreenFont();
    }
};

TEST_F(FontDialogTest, F1AndRightClickShowTheHelpOfEachControl)
{
    std::vector<unsigned> missing;
    OnOpen([&missing](QDialog& d) {
        missing = ControlsWithoutHelp(d, {1, 2});
        EXPECT_TRUE(F1ShowsHelp(Ctl<QListWidget>(d, 1136)));
        EXPECT_TRUE(RightClickShowsHelp(Ctl<QCheckBox>(d, 1001)));
        EXPECT_TRUE(F1ShowsHelp(Ctl<QComboBox>(d, 1138)));
        d.reject();
    });
    RunFontDialog(nullptr);
    // Comparing with an empty vector makes a failure print the ids that lack a help text.
    EXPECT_EQ(missing, std::vector<unsigned>()) << "controls without a help text";
}

TEST_F(FontDialogTest, ListsOnlyFixedPitchFamiliesWithTheShownFaceSelected)
{
    // No installed family has this name, so the selected row has to come from the font really in
    // use.
    SetText(Wnd.szScreenFontName, "No Such Face");
    CreateScreenFont(); // the screen falls back to an installed fixed face
    // QFontInfo gives the family Qt resolved to, not the one asked for.
    const QString shown = QFontInfo(ScreenFonts().screen).family();
    OnOpen([shown](QDialog& d) {
        const auto& faces = Ctl<QListWidget>(d, 1136);
        const QStringList listed = Texts(faces);
        EXPECT_TRUE(listed.contains("DejaVu Sans Mono"));
        EXPECT_FALSE(listed.contains("DejaVu Sans"));
        EXPECT_FALSE(listed.contains("DejaVu Serif"));
        for (const QString& f : listed)
            EXPECT_TRUE(QFontDatabase::isFixedPitch(f)) << f.toStdString();
        ASSERT_NE(faces.currentItem(), nullptr);
        EXPECT_EQ(faces.currentItem()->text(), shown);
        // Showing a substituted face is not yet a change, so Apply starts disabled.
        EXPECT_FALSE(Ctl<QPushButton>(d, 1026).isEnabled());
        d.reject();
    });
    EXPECT_FALSE(RunFontDialog(nullptr));
}

TEST_F(FontDialogTest, StylesAreTheUprightRegularOnesWhateverTheirNames)
{
    OnOpen([](QDialog& d) {
        const QStringList styles = Texts(Ctl<QListWidget>(d, 1137));
        EXPECT_FALSE(styles.isEmpty());
        for (const QString& s : styles) {
            // Slant and weight are read from the font database because a style's name may not
            // reveal them.
            EXPECT_EQ(QFontDatabase::font("DejaVu Sans Mono", s, 12).style(), QFont::StyleNormal) << s.toStdString();
            EXPECT_LT(QFontDatabase::weight("DejaVu Sans Mono", s), QFont::DemiBold) << s.toStdString();
        }
        EXPECT_TRUE(QFontDatabase::styles("DejaVu Sans Mono").contains("Oblique")); // slanted, yet not "italic"
        for (const QString& s : QFontDatabase::styles("DejaVu Sans Mono"))
            if (QFontDatabase::font("DejaVu Sans Mono", s, 12).style() != QFont::StyleNormal ||
                QFontDatabase::weight("DejaVu Sans Mono", s) >= QFont::Bold) {
                EXPECT_FALSE(styles.contains(s)) << s.toStdString(); // "Oblique", "Bold"
            }
        d.reject();
    });
    RunFontDialog(nullptr);
}

TEST_F(FontDialogTest, TypedSizeIsAppliedOnceAndOkAfterApplyStoresNothingMore)
{
    OnOpen([](QDialog& d) {
        // Differs from the starting height of 16, which is what enables Apply.
        Ctl<QComboBox>(d, 1138).setEditText("23");
        auto& apply = Ctl<QPushButton>(d, 1026);
        ASSERT_TRUE(apply.isEnabled());
        apply.click();
        EXPECT_FALSE(apply.isEnabled());
        EXPECT_LE(Wnd.nCharHeight, 23); // the measured cell of a font asked for 23 pixels
        // Above 19 proves that the height moved from 16, while leaving room for a cell smaller
        // than the 23 asked for.
        EXPECT_GT(Wnd.nCharHeight, 19);
        EXPECT_EQ(Ctl<QComboBox>(d, 1138).currentText(), QString::number(Wnd.nCharHeight));
        EXPECT_EQ(Wnd.bModified, 1);
        // Apply has set the flag; clearing it here shows whether OK stores a second time.
        Wnd.bModified = 0;
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunFontDialog(nullptr));
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_STREQ(Wnd.szScreenFontName, "DejaVu Sans Mono");
}

TEST_F(FontDialogTest, TheTwoSizeCouplingsExcludeEachOther)
{
    Wnd.bAutoWindowSize = 1;
    OnOpen([](QDialog& d) {
        auto& autoFont = Ctl<QCheckBox>(d, 1001);
        auto& autoWindow = Ctl<QCheckBox>(d, 1007);
        EXPECT_TRUE(autoWindow.isChecked());
        // Starts with 1007 on and 1001 off. This click swaps them and disables the size box; the
        // next click on 1007 swaps them back and enables it, so OK stores 1 and 0.
        autoFont.click();
        EXPECT_FALSE(autoWindow.isChecked());
        EXPECT_FALSE(Ctl<QComboBox>(d, 1138).isEnabled());
        autoWindow.click();
        EXPECT_FALSE(autoFont.isChecked());
        EXPECT_TRUE(Ctl<QComboBox>(d, 1138).isEnabled());
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunFontDialog(nullptr));
    EXPECT_EQ(Wnd.bAutoWindowSize, 1);
    EXPECT_EQ(Wnd.bAutoFontSize, 0);
}

TEST_F(FontDialogTest, PrinterSessionStoresThePrinterFontOnOk)
{
    Wnd.nSessionType = 1;
    // Face and size both start with values other than those chosen below, so the final checks
    // cannot pass on old data.
    SetText(Wnd.lfPrinter.lfFaceName, "Courier New");
    Wnd.nPrinterFontSize = 8;
    Wnd.nPrinterCharHeight = -11;
    OnOpen([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Printer Font");
        EXPECT_TRUE(Ctl<QCheckBox>(d, 1001).isHidden());
        EXPECT_TRUE(Ctl<QCheckBox>(d, 1007).isHidden());
        auto& faces = Ctl<QListWidget>(d, 1136);
        // value(0) gives null if the face is not listed; then nothing is selected and the face
        // check after the run fails.
        faces.setCurrentItem(faces.findItems("DejaVu Sans Mono", Qt::MatchExactly).value(0));
        Ctl<QComboBox>(d, 1138).setEditText("10");
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunFontDialog(nullptr));
    EXPECT_STREQ(Wnd.lfPrinter.lfFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(Wnd.nPrinterFontSize, 10);
    EXPECT_LT(Wnd.nPrinterCharHeight, 0);
    EXPECT_EQ(Wnd.bModified, 1);
}

} // namespace
