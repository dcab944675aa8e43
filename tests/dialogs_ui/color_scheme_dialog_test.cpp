/*
 * Runs the colour scheme dialog from opening to result and checks the live colours in Wnd, the
 * file Colors.ini and the questions asked on the way. Because the dialogs are modal, each case
 * registers a handler with OnOpen first and then starts the dialog; the handler works the controls
 * and must end the dialog, or the call would not return. Edits show in Wnd.ColorScheme at once, so
 * cancelling has to restore the colours of the opening. The last cases close the main frame while
 * a dialog or a question is up.
 */
#include "dialogs/ui/color_scheme_dialog.h"

#include "../support/help_popup.h"
#include "../support/on_modal_open.h"
#include "../support/temp_dir.h"
#include "../terminal_ui/frame_fixture.h"
#include "core/wnd_data.h"
#include "host/session_peers.h"
#include "dialogs/ui/dialog_controls.h"
#include "terminal/color_scheme_file.h"
#include "terminal/commands.h"

#include <QColorDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Row numbers in the element list; a row must be selected there before a colour button has
// anything to act on.
constexpr unsigned kRedRow = 9, kHotSpotRow = 16;
// Control ids of the preset buttons, which set a foreground or a background directly without the
// colour picker.
constexpr unsigned kBlackFg = 2002, kRedFg = 2006, kBlueBg = 2030;

// Answers the message box that `open` brings up with `button`; its text.
QString AnswerBox(QMessageBox::StandardButton button, const std::function<void()>& open)
{
    QString text;
    // The handler has to be registered before open() runs, since open() returns only after the box
    // is gone. The text is copied while the box still exists.
    OnOpen([&text, button](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->button(button)->click();
    });
    open();
    return text;
}

std::string Res(unsigned id) { return ResText(id).toStdString(); }

// The dialog over a main frame, with Colors.ini in a folder of its own.
class ColorSchemeDialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Points the user folder at the temporary one, so that schemes are saved there and not in
        // the folder of whoever runs the program. It follows the base SetUp so that the base
        // cannot undo it.
        Wnd.strUserDir = m_dir.path().string();
    }
    std::string Colors() const { return m_dir.Read("Colors.ini"); }
    void WriteNight()
    {
        ColorScheme night;
        SetDefaultColors(night);
        // A darker red than the preset, which is 0x0000FF. The value alone then tells whether the
        // stored scheme, the default or an edit is in effect.
        night.Foreground(kRedRow) = 0x0000C0;
        // Starts from an empty file, so that sections left by an earlier round of the same case
        // are gone.
        m_dir.Write("Colors.ini", "");
        ASSERT_EQ(SaveColorScheme("Night", night), 1);
    }
    // Night stored and in use; the live colours.
    ColorScheme UseNight()
    {
        WriteNight();
        SetText(Wnd.szColorScheme, "Night");
        // Loads the colours back from the file, so that the live scheme equals the stored one and
        // the dialog opens without asking which to use.
        EXPECT_EQ(LoadColorScheme("Night", Wnd.ColorScheme), 1);
        return Wnd.ColorScheme;
    }
    // Night in use on a shown frame with a loaded session file; the live colours.
    ColorScheme ShowNightOnTheFrame()
    {
        UseNight();
        ShowWithSessionFile(m_dir, QSize(640, 480));
        // The close of the frame saves the session file only for a loaded session, and a case
        // below depends on that save.
        Wnd.bSessionLoaded = 1;
        return Wnd.ColorScheme;
    }

    TempDir m_dir;
};

TEST_F(ColorSchemeDialogTest, DefaultSchemeOpensWithDeleteAndSaveDisabled)
{
    WriteNight();
    OnOpen([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), Res(61313));
        auto& schemes = Ctl<QComboBox>(d, 1008);
        // The file holds Night only; Default is listed because it is the current scheme.
        ASSERT_EQ(schemes.count(), 2);
        EXPECT_EQ(schemes.itemText(0), "Default");
        EXPECT_EQ(schemes.itemText(1), "Night");
        // The default has no section in the file, so there is nothing to delete or to save to. The
        // two buttons are Delete and Save.
        EXPECT_FALSE(Ctl<QPushButton>(d, 5084).isEnabled());
        EXPECT_FALSE(Ctl<QPushButton>(d, 5086).isEnabled());
        // There are 19 rows, so index 18 is the last.
        EXPECT_EQ(Ctl<QListWidget>(d, 1000).count(), 19);
        EXPECT_EQ(Ctl<QListWidget>(d, 1000).item(18)->text(), "Background");
        d.reject();
    });
    EXPECT_FALSE(RunColorSchemeDialog(nullptr));
}

TEST_F(ColorSchemeDialogTest, F1AndRightClickShowTheHelpOfEachControl)
{
    std::vector<unsigned> missing;
    OnOpen([&missing](QDialog& d) {
        // OK and Cancel, ids 1 and 2, are exempt from the help check.
        missing = ControlsWithoutHelp(d, {1, 2});
        EXPECT_TRUE(F1ShowsHelp(Ctl<QListWidget>(d, 1000)));
        EXPECT_TRUE(RightClickShowsHelp(Ctl<QPushButton>(d, kBlueBg)));
        EXPECT_TRUE(RightClickShowsHelp(Ctl<QPushButton>(d, 5088)));
        EXPECT_TRUE(RightClickShowsHelp(Ctl<QPushButton>(d, 5084))); // disabled, explained all the same
        d.reject();
    });
    RunColorSchemeDialog(nullptr);
    EXPECT_EQ(missing, std::vector<unsigned>()) << "controls without a help text";
}

// The live colours are not those of the scheme in use: keep them unnamed, take the stored
// scheme, or give up the dialog.
TEST_F(ColorSchemeDialogTest, ChangedLiveColoursAskWhichToUse)
{
    WriteNight();
    ColorScheme night;
    ASSERT_EQ(LoadColorScheme("Night", night), 1);
    // The buttons are keep the live colours, take the stored scheme, and Cancel. In the first case
    // the title carries no name, because the live colours then belong to no scheme.
    const struct {
        unsigned button;
        bool opens;
        std::string title;
        bool liveIsNight;
    } cases[] = {
        {4004, true, Res(61313), false},
        {4003, true, "Colour Settings - Night", true},
        {2, false, "", false},
    };
    for (const auto& c : cases) {
        SetText(Wnd.szColorScheme, "Night");
        // The name says Night but the colours are the default ones, and this mismatch is what
        // brings up the question.
        SetDefaultColors(Wnd.ColorScheme);
        const ColorScheme opening = Wnd.ColorScheme;
        std::string title;
        std::optional<ColorScheme> shown;
        OnOpen([&](QDialog& asked) {
            EXPECT_EQ(asked.objectName(), "dlg4002");
            // The handler for the colour dialog is registered inside the first one and before the
            // click, because the click lets the next dialog open. The Cancel case registers none,
            // as no further dialog may come.
            if (c.opens)
                OnOpen([&](QDialog& d) {
                    EXPECT_EQ(d.objectName(), "dlg110");
                    title = d.windowTitle().toStdString();
                    shown = Wnd.ColorScheme;
                    d.reject();
                });
            Ctl<QPushButton>(asked, c.button).click();
        });
        EXPECT_FALSE(RunColorSchemeDialog(nullptr)) << c.button;
        EXPECT_EQ(title, c.title) << c.button;
        EXPECT_EQ(shown.has_value(), c.opens) << c.button;
        if (shown) {
            EXPECT_EQ(shown->words, c.liveIsNight ? night.words : opening.words) << c.button;
        }
        // All three ways end in a cancel, so even after the stored scheme was taken the earlier
        // colours and the name return.
        EXPECT_EQ(Wnd.ColorScheme.words, opening.words) << c.button;
        EXPECT_STREQ(Wnd.szColorScheme, "Night") << c.button;
    }
}

// OK with unsaved edits: Yes saves them, No ends as Cancel, Cancel keeps the dialog.
TEST_F(ColorSchemeDialogTest, OkWithUnsavedEditsAsksToSave)
{
    const struct {
        QMessageBox::StandardButton answer;
        bool accepted;
        std::uint32_t stored; // the red foreground in Colors.ini afterwards
    } cases[] = {{QMessageBox::Yes, true, 0x0000FF}, {QMessageBox::No, false, 0x0000C0}, {QMessageBox::Cancel, false, 0x0000C0}};
    for (const auto& c : cases) {
        // Sets Night up afresh in each round; the Yes case has written 0x0000FF to the file, and
        // the next one needs 0x0000C0 again.
        const ColorScheme opening = UseNight();
        QString asked;
        OnOpen([&](QDialog& d) {
            Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
            Ctl<QPushButton>(d, kRedFg).click();
            asked = AnswerBox(c.answer, [&] { Ctl<QPushButton>(d, 1).click(); });
            // Only Cancel in the question keeps the dialog open, and it then has to be rejected
            // here for the run to end.
            EXPECT_EQ(d.isVisible(), c.answer == QMessageBox::Cancel);
            if (d.isVisible())
                d.reject();
        });
        EXPECT_EQ(RunColorSchemeDialog(nullptr), c.accepted) << c.answer;
        EXPECT_EQ(asked.toStdString(), Res(61234)) << c.answer;
        ColorScheme stored;
        ASSERT_EQ(LoadColorScheme("Night", stored), 1);
        EXPECT_EQ(stored.Foreground(kRedRow), c.stored) << c.answer;
        // Yes leaves the edited red live. No and Cancel both end with the colours of the opening,
        // the latter through the reject above.
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), c.accepted ? 0x0000FFu : opening.Foreground(kRedRow)) << c.answer;
    }
}

TEST_F(ColorSchemeDialogTest, DeleteAsksWithTheNameAndYesSelectsTheDefault)
{
    // No comes first to show that nothing happens without consent; then Yes deletes for good.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        UseNight();
        QString asked;
        OnOpen([&](QDialog& d) {
            asked = AnswerBox(answer, [&] { Ctl<QPushButton>(d, 5084).click(); });
            const bool deleted = answer == QMessageBox::Yes;
            EXPECT_EQ(Ctl<QComboBox>(d, 1008).currentText(), deleted ? "Default" : "Night");
            EXPECT_EQ(Ctl<QPushButton>(d, 5084).isEnabled(), !deleted);
            EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), deleted ? 0x0000FFu : 0x0000C0u); // shown at once
            d.reject();
        });
        RunColorSchemeDialog(nullptr);
        EXPECT_EQ(asked.toStdString(), "Do you want to delete Night?");
        // Deleting takes effect in the file at once. The Cancel that ends the dialog does not
        // bring the section back.
        EXPECT_EQ(Colors().find("[Night]") == std::string::npos, answer == QMessageBox::Yes) << Colors();
        // The live colours do return to Night's red, even after its section was deleted, because
        // they come from the copy made at the opening.
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0x0000C0u); // Cancel: the colours of the opening
    }
}

TEST_F(ColorSchemeDialogTest, DefaultWithUnsavedEditsAsksBeforeDroppingThem)
{
    UseNight();
    OnOpen([](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        Ctl<QPushButton>(d, kBlackFg).click();
        // Refusing the question must leave both the edit and the scheme alone, so the same button
        // can be tried again with Yes below.
        EXPECT_EQ(AnswerBox(QMessageBox::No, [&] { Ctl<QPushButton>(d, 5088).click(); }).toStdString(), Res(61235));
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0u); // the edit stays
        AnswerBox(QMessageBox::Yes, [&] { Ctl<QPushButton>(d, 5088).click(); });
        EXPECT_EQ(Ctl<QComboBox>(d, 1008).currentText(), "Default");
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0x0000FFu);
        d.reject();
    });
    RunColorSchemeDialog(nullptr);
}

TEST_F(ColorSchemeDialogTest, CancelUndoesThePreviewAndLeavesFileAndTitle)
{
    const ColorScheme opening = UseNight();
    const std::string file = Colors();
    OnOpen([](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Colour Settings - Night");
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        Ctl<QPushButton>(d, kRedFg).click();
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0x0000FFu); // previewed at once
        // Switching this off is an edit as well. It sits in the same array as the colours, so the
        // comparison of all words after the cancel covers it.
        Ctl<QCheckBox>(d, 4002).click();                             // single background off
        EXPECT_EQ(Wnd.ColorScheme.words[kSingleBackground], 0u);
        d.reject();
    });
    EXPECT_FALSE(RunColorSchemeDialog(nullptr));
    EXPECT_EQ(Wnd.ColorScheme.words, opening.words);
    EXPECT_EQ(Colors(), file);
    EXPECT_STREQ(Wnd.szColorScheme, "Night");
    // A cancelled preview must not mark the session as modified, or closing could offer or perform
    // a needless save.
    EXPECT_EQ(Wnd.bModified, 0);
}

// The default scheme is never stored: any change of it, a colour or the single background,
// leaves an unnamed scheme that OK refuses until Save As gives it a name.
TEST_F(ColorSchemeDialogTest, ChangedDefaultSchemeTurnsUnnamedAndOkAsksForAName)
{
    // Two independent kinds of edit, each of which has to turn the default into an unnamed scheme
    // by itself.
    const std::function<void(QDialog&)> changes[] = {
        [](QDialog& d) {
            Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
            Ctl<QPushButton>(d, kBlackFg).click();
        },
        [](QDialog& d) { Ctl<QCheckBox>(d, 4002).click(); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        m_dir.Write("Colors.ini", "");
        QString told;
        OnOpen([&](QDialog& d) {
            changes[i](d);
            // The default is listed only while it is current. Once it is changed, and with no
            // section in the file, the list is empty.
            EXPECT_EQ(Ctl<QComboBox>(d, 1008).count(), 0) << i;
            EXPECT_EQ(d.windowTitle().toStdString(), Res(61313)) << i;
            told = AnswerBox(QMessageBox::Ok, [&] { Ctl<QPushButton>(d, 1).click(); });
            // The message is no way out: the dialog stays and keeps the edit until it is named or
            // cancelled.
            EXPECT_TRUE(d.isVisible()) << i;
            d.reject();
        });
        EXPECT_FALSE(RunColorSchemeDialog(nullptr));
        EXPECT_EQ(told.toStdString(), Res(61233)) << i;
        EXPECT_EQ(Colors(), "") << i;
        EXPECT_STREQ(Wnd.szColorScheme, "") << i;
    }
}

TEST_F(ColorSchemeDialogTest, SaveAsWritesTheSectionAndOkStoresTheName)
{
    OnOpen([](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        Ctl<QPushButton>(d, kBlueBg).click(); // single background: the common background
        // The red row was selected, but with the single background on the colour goes to the
        // common word and not to the background of that row.
        EXPECT_EQ(Wnd.ColorScheme.words[kBackground], 0xFF0000u);
        EXPECT_EQ(Ctl<QComboBox>(d, 1008).count(), 0); // the default turned unnamed
        OnOpen([](QDialog& name) {
            auto& combo = Ctl<QComboBox>(name, 2051);
            auto& ok = Ctl<QPushButton>(name, 1);
            // Empty and reserved names disable OK while they are being typed. A name with bad
            // characters is refused only when OK is clicked.
            for (const char* refused : {"", "default", "Current scheme"}) {
                combo.setEditText(refused);
                EXPECT_FALSE(ok.isEnabled()) << refused;
            }
            combo.setEditText("Night");
            ok.click();
        });
        // Save As runs the name dialog inside this click, so its handler is registered above, and
        // the new title is already set when the click returns.
        Ctl<QPushButton>(d, 5087).click();
        EXPECT_EQ(d.windowTitle().toStdString(), "Colour Settings - Night");
        EXPECT_TRUE(Ctl<QPushButton>(d, 5086).isEnabled());
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(RunColorSchemeDialog(nullptr));
    EXPECT_STREQ(Wnd.szColorScheme, "Night");
    // The scheme name is part of the session, so choosing a new one marks the session as modified.
    EXPECT_EQ(Wnd.bModified, 1);
    const std::string file = Colors();
    // Values are decimal and lines end in CR LF. Blue, 0xFF0000, is 16711680 and appears as the
    // common Background only, while the first row still has 0 as its own background.
    EXPECT_NE(file.find("[Night]\r\nProtected Alpha (normal)=16776960,0\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("HotSpots=0,16777215\r\nCrosshairs=16777215\r\nBackground=16711680\r\nSingle background=1\r\n"),
              std::string::npos)
        << file;
}

TEST_F(ColorSchemeDialogTest, SaveAsRefusesBadNamesAndAsksBeforeReplacingInAnyCase)
{
    WriteNight();
    const std::string file = Colors();
    std::vector<QString> asked;
    OnOpen([&asked](QDialog& d) {
        OnOpen([&asked](QDialog& name) {
            auto& combo = Ctl<QComboBox>(name, 2051);
            combo.setEditText("Ni]ght");
            // The name dialog survives the message, so the same window can take the next name.
            asked.push_back(AnswerBox(QMessageBox::Ok, [&] { Ctl<QPushButton>(name, 1).click(); }));
            EXPECT_TRUE(name.isVisible());
            // Section names are matched without regard to case, so this would replace Night. The
            // question names the section as it is stored, not as typed.
            combo.setEditText("NIGHT");
            asked.push_back(AnswerBox(QMessageBox::Cancel, [&] { Ctl<QPushButton>(name, 1).click(); }));
            EXPECT_TRUE(name.isVisible());
            name.reject();
        });
        Ctl<QPushButton>(d, 5087).click();
        d.reject();
    });
    RunColorSchemeDialog(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].toStdString(), Res(62504));
    EXPECT_EQ(asked[1].toStdString(), "A colour scheme named Night already exists. Do you want to replace it?");
    // Neither the refused name nor the cancelled replacement may touch the file.
    EXPECT_EQ(Colors(), file);
}

TEST_F(ColorSchemeDialogTest, AnotherSchemeWithUnsavedEditsAsksFirst)
{
    WriteNight();
    OnOpen([](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        Ctl<QPushButton>(d, kBlackFg).click();
        auto& schemes = Ctl<QComboBox>(d, 1008);
        schemes.setCurrentIndex(schemes.findText("Night"));
        // Setting the index from code does not emit activated in Qt, which is kept for choices
        // made by the user. It is emitted by hand to act as one.
        const QString asked = AnswerBox(QMessageBox::No, [&] { emit schemes.activated(schemes.currentIndex()); });
        EXPECT_EQ(asked.toStdString(), Res(61235));
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0u); // the edit stays
        // The list had already moved to Night when the question came, so the refusal has to move
        // it back to no selection.
        EXPECT_EQ(schemes.currentIndex(), -1);               // still the unnamed scheme
        d.reject();
    });
    RunColorSchemeDialog(nullptr);
}

TEST_F(ColorSchemeDialogTest, CancelledColourPickerChangesNothing)
{
    OnOpen([](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        OnOpen([](QDialog& picker) {
            EXPECT_NE(qobject_cast<QColorDialog*>(&picker), nullptr);
            // The picker must be Qt's own window; a native one would not be a widget that the
            // handler can find and reject.
            EXPECT_TRUE(static_cast<QColorDialog&>(picker).testOption(QColorDialog::DontUseNativeDialog));
            picker.reject();
        });
        Ctl<QPushButton>(d, 1010).click();
        // The preset red of the default is still there, and the name in the list shows that the
        // scheme did not turn unnamed.
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0x0000FFu);
        EXPECT_EQ(Ctl<QComboBox>(d, 1008).currentText(), "Default"); // not modified
        d.reject();
    });
    RunColorSchemeDialog(nullptr);
}

TEST_F(ColorSchemeDialogTest, BlackHotSpotTextRefusesItsColour)
{
    Wnd.bHotSpotBlackText = 1;
    OnOpen([](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kHotSpotRow);
        const QString asked = AnswerBox(QMessageBox::Ok, [&] { Ctl<QPushButton>(d, kRedFg).click(); });
        EXPECT_EQ(asked.toStdString(), Res(61430));
        // The refused colour is neither previewed nor counted as an edit, so the list still says
        // Default.
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kHotSpotRow), 0u);
        EXPECT_EQ(Ctl<QComboBox>(d, 1008).currentText(), "Default");
        d.reject();
    });
    RunColorSchemeDialog(nullptr);
}

TEST_F(ColorSchemeDialogTest, FailedSaveIsReportedAndTheDialogStays)
{
    UseNight();
    // A file without write permission makes the save fail while it can still be read.
    std::filesystem::permissions(m_dir.File("Colors.ini"), std::filesystem::perms::owner_read);
    QString asked;
    OnOpen([&asked](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        Ctl<QPushButton>(d, kBlackFg).click();
        asked = AnswerBox(QMessageBox::Ok, [&] { Ctl<QPushButton>(d, 5086).click(); });
        EXPECT_TRUE(d.isVisible());
        // The failed save leaves the black foreground live, so the user can try again or use
        // another name. The cancel that follows restores Night's red.
        EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0u); // the edit is not lost
        d.reject();
    });
    RunColorSchemeDialog(nullptr);
    EXPECT_EQ(asked.toStdString(), "The colour scheme Night could not be saved.");
    EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0x0000C0u);
}

TEST_F(ColorSchemeDialogTest, CloseOfTheMainWindowEndsThePickerAndTheDialogAsCancel)
{
    OnOpen([](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        Ctl<QPushButton>(d, kBlackFg).click();
        OnOpen([](QDialog& picker) {
            // A colour is already chosen in the picker when the close arrives. Taken over by
            // mistake, it would show as green in the common background, which is checked to be 0
            // at the end.
            static_cast<QColorDialog&>(picker).setCurrentColor(Qt::green);
            // One call has to end two nested dialogs, the picker and the colour dialog below it.
            // Neither is rejected here.
            CancelOpenSettingsDialog();
        });
        Ctl<QPushButton>(d, 1011).click();
    });
    EXPECT_FALSE(RunColorSchemeDialog(nullptr));
    EXPECT_EQ(Wnd.ColorScheme.Foreground(kRedRow), 0x0000FFu);
    EXPECT_EQ(Wnd.ColorScheme.words[kBackground], 0u);
}

// The main window closes while a preview is up: the dialog ends as Cancel before the close
// runs, so the close sees and saves the colours and the scheme of the opening.
TEST_F(ColorSchemeDialogTest, CloseOfTheFrameCancelsThePreviewBeforeItSaves)
{
    // The colours are copied before the dialog starts, as the preview changes the live ones.
    const ColorScheme opening = ShowNightOnTheFrame();
    const std::string colors = Colors();
    Wnd.bSaveOnExit = 1;
    Wnd.bModified = 1; // the close writes the session file
    int printer = 0;
    // Any non-null pointer serves to have the printer told; the notification then works as a probe
    // late in the close.
    Wnd.hWndAssocPrinter = &printer; // told as the close's last step
    std::optional<ColorScheme> atClose;
    bool openAtClose = true;
    // Takes the colours and looks for an open dialog at that moment. A restore that came only
    // after the close would also give the right final colours, but not the right snapshot.
    Peers().NotifyAssociatedPrinter = [&](unsigned) {
        atClose = Wnd.ColorScheme;
        openAtClose = qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr;
    };
    OnOpen([this, opening](QDialog& d) {
        Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
        Ctl<QPushButton>(d, kRedFg).click();
        // Without a visible preview the case would prove nothing, so it stops here if the edit had
        // no effect.
        ASSERT_NE(Wnd.ColorScheme.words, opening.words); // previewed
        frame->close();
        if (d.isVisible())
            d.reject(); // left open by the close: the test fails below, it does not hang
    });
    EXPECT_TRUE(frame->OnCommand(ID_COLOR_SETTINGS));
    // The callback refers to local variables by reference, so it is removed before they go out of
    // scope.
    Peers().NotifyAssociatedPrinter = nullptr;
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(atClose.has_value());
    EXPECT_EQ(atClose->words, opening.words);
    EXPECT_FALSE(openAtClose);
    EXPECT_EQ(Wnd.ColorScheme.words, opening.words);
    EXPECT_EQ(Colors(), colors);
    // The session file was written during the close and names the scheme of the opening.
    EXPECT_NE(m_dir.Read("Host.dcnf").find("Scheme=Night\r\n"), std::string::npos) << m_dir.Read("Host.dcnf");
}

// A close while the dialog asks which colours to use ends it as Cancel: the colour dialog
// does not open over a closed frame.
TEST_F(ColorSchemeDialogTest, CloseOfTheFrameWhileAskingWhichColoursCancelsTheDialog)
{
    ShowNightOnTheFrame();
    SetDefaultColors(Wnd.ColorScheme); // not Night's
    // The default colours are the opening state here; Night is merely the stored name, so no route
    // may bring its colours back.
    const ColorScheme opening = Wnd.ColorScheme;
    bool colourDialogShown = false;
    OnOpen([&](QDialog& asked) {
        frame->close();
        if (!asked.isVisible())
            return;
        OnOpen([&](QDialog& d) { // left open by the close: the test fails below
            colourDialogShown = d.objectName() == "dlg110";
            d.reject();
        });
        // Reached only if the question survived the close. Keeping the live colours would then
        // open the colour dialog, and the handler above records that.
        Ctl<QPushButton>(asked, 4004).click();
    });
    EXPECT_TRUE(frame->OnCommand(ID_COLOR_SETTINGS));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(colourDialogShown);
    EXPECT_EQ(Wnd.ColorScheme.words, opening.words);
}

// A close that comes while a question of the dialog is up (an automation request, exit on
// disconnect) ends the dialog as Cancel; the answer given afterwards does nothing.
TEST_F(ColorSchemeDialogTest, AnswerAfterACloseOfTheFrameChangesNothing)
{
    const struct {
        unsigned button; // what brings up the question: OK, Default, Delete
        QMessageBox::StandardButton answer;
    } cases[] = {{1, QMessageBox::Yes}, {5088, QMessageBox::Yes}, {5084, QMessageBox::Yes}};
    for (const auto& c : cases) {
        // A closed frame cannot be used for the next round, so the fixture is taken down and set
        // up by hand. The first round replaces the frame made by the framework.
        TearDown(); // each case closes a frame of its own
        SetUp();
        const ColorScheme opening = ShowNightOnTheFrame();
        const std::string colors = Colors();
        OnOpen([this, c](QDialog& d) {
            Ctl<QListWidget>(d, 1000).setCurrentRow(kRedRow);
            Ctl<QPushButton>(d, kRedFg).click();
            // This handler waits for a message box in particular, so the question is caught
            // whatever other dialog is open.
            OnOpen<QMessageBox>([this, c](QMessageBox& box) {
                // The frame closes first and the box is answered afterwards. Yes would save the
                // edit, load the default or delete Night, depending on the button, and none of
                // these may still happen.
                frame->close();
                box.button(c.answer)->click();
            });
            Ctl<QPushButton>(d, c.button).click();
            if (d.isVisible())
                d.reject();
        });
        EXPECT_TRUE(frame->OnCommand(ID_COLOR_SETTINGS)) << c.button;
        EXPECT_FALSE(frame->isVisible()) << c.button;
        // Colours, file and name together cover the three actions: a save or a delete would alter
        // the file, and a switch to the default the colours or the name.
        EXPECT_EQ(Wnd.ColorScheme.words, opening.words) << c.button;
        EXPECT_EQ(Colors(), colors) << c.button;
        EXPECT_STREQ(Wnd.szColorScheme, "Night") << c.button;
    }
}

} // namespace
