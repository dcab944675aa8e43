/*
 * Drives the About and Support dialogs and their link labels with real Qt events, while a small
 * script stands in for the desktop's URL opener. A click or key press goes from the label to the
 * script, which logs the target to a file, and the cases wait for that file to reach the expected
 * text. Colour and the visited flag show whether the label took the target as opened. The fixture
 * puts its script folder in front of PATH and restores the variable afterwards.
 */
#include "dialogs/ui/about_dialogs.h"
#include "dialogs/ui/static_link.h"

#include "../support/string_table_fixture.h"
#include "../support/temp_dir.h"
#include "core/version_info.h"
#include "dialogs/about_text.h"
#include "platform/resource_file.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A stand-in URL handler first on PATH that appends each target it gets to a file.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialogs take their texts from the string table, and the cases compare with the same
        // table, so it has to be loaded before either is used.
        ASSERT_TRUE(LoadSourceStringTable());
        std::filesystem::create_directories(m_dir.File("bin"));
        // The script appends one line per call, so the log shows how often a target was opened as
        // well as which.
        m_dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + m_dir.File("opened") + "'\n");
        std::filesystem::permissions(m_dir.File("bin/xdg-open"), std::filesystem::perms::owner_all);
        // The old value is saved before PATH is changed, both to append it, so the shell and its
        // tools are still found, and to put it back in TearDown.
        m_path = std::getenv("PATH");
        ::setenv("PATH", (m_dir.File("bin") + ":" + m_path).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", m_path.c_str(), 1); }

    // The log does not exist until the first open, and a missing file counts as nothing opened.
    std::string Opened() const { return std::filesystem::exists(m_dir.File("opened")) ? m_dir.Read("opened") : ""; }
    bool WaitOpened(const std::string& text) const
    {
        // The script runs as a separate process, so its line arrives some time after the click.
        // The event loop keeps running during the wait of up to five seconds.
        return QTest::qWaitFor([&] { return Opened() == text; }, 5000);
    }

    TempDir m_dir;
    std::string m_path;
};

QColor TextColour(const QLabel& l) { return l.palette().color(QPalette::WindowText); }

TEST_F(LinkTest, ClickOpensOnceAndTurnsPurple)
{
    CDlgSupport dialog(nullptr);
    auto* link = dialog.findChild<CStaticLink*>("ctl5208");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text().toStdString(), *LoadResString(10050));
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(TextColour(*link), QColor(0, 0, 255));
    dialog.show();
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(WaitOpened(*LoadResString(10050) + "\n"));
    EXPECT_EQ(TextColour(*link), QColor(128, 0, 128));
    // From the keyboard too, and once per press.
    link->setFocus();
    // The log is never cleared within a case, so the second open is expected as a second line with
    // the same text.
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_TRUE(WaitOpened(*LoadResString(10050) + "\n" + *LoadResString(10050) + "\n"));
}

// A double click is one open: the click that starts it opens, the rest of it does not.
TEST_F(LinkTest, DoubleClickOpensOnce)
{
    CStaticLink link;
    link.m_strLink = "https://twice.example/";
    link.show();
    int opens = 0;
    // Counting the signal avoids waiting for the script, and it would show a surplus open at once.
    QObject::connect(&link, &CStaticLink::opened, [&opens] { ++opens; });
    const QPointF at(2, 2);
    // This is the order in which Qt delivers a double click. The events are sent one by one, since
    // the second press has to arrive as a double click event and not as a plain press.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        // The buttons argument gives the state after the event, so it is empty for a release.
        QMouseEvent e(type, at, link.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&link, &e);
    }
    EXPECT_EQ(opens, 1);
    QTest::mouseClick(&link, Qt::LeftButton); // the next click opens again
    EXPECT_EQ(opens, 2);
}

TEST_F(LinkTest, RefusedTargetsOnlyBeepAndStayBlue)
{
    for (const char* target : {"file:///etc/passwd", ""}) {
        CStaticLink link;
        // The label's text is cleared because it is the fallback for an empty link; with text
        // present the second target could open something.
        link.setText("");
        link.m_strLink = QString::fromLatin1(target);
        link.OnClicked();
        EXPECT_FALSE(link.Visited()) << target;
        EXPECT_EQ(TextColour(link), QColor(0, 0, 255)) << target;
    }
    // An empty link opens the label's own text.
    CStaticLink own;
    own.setText("https://own.example/");
    own.OnClicked();
    EXPECT_TRUE(WaitOpened("https://own.example/\n"));
    EXPECT_TRUE(own.Visited());
}

// The focus starts on OK, the default button: Enter closes either dialog and opens no link.
TEST_F(LinkTest, EnterClosesTheDialogsWithoutOpeningALink)
{
    CDlgAbout about(nullptr);
    CDlgSupport support(nullptr);
    for (QDialog* d : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&support)}) {
        d->show();
        d->activateWindow();
        // Qt assigns the focus widget only in an active window, so the check of the focus has to
        // wait for activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d)) << d->objectName().toStdString();
        ASSERT_NE(QApplication::focusWidget(), nullptr) << d->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "ctl1") << d->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible()) << d->objectName().toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted) << d->objectName().toStdString();
        // The visited flag is looked at instead of the log, because it is known at once and needs
        // no wait.
        for (CStaticLink* link : d->findChildren<CStaticLink*>())
            EXPECT_FALSE(link->Visited()) << link->objectName().toStdString();
    }
}

TEST_F(LinkTest, AboutShowsTheVersionBlockAndTheSystem)
{
    // The reader offers version.txt and nothing else, taken from the source tree. It must be in
    // place before ReadVersionInfo runs, and that before the dialog is built, as its labels show
    // the values read.
    SetResourceReader([this](const std::string& name) -> std::optional<std::string> {
        if (name != "version.txt")
            return std::nullopt;
        return m_dir.Read(ORVANE_SOURCE_DIR "/resources/OrvaneRes/version.txt");
    });
    ASSERT_TRUE(ReadVersionInfo());
    CDlgAbout dialog(nullptr);
    // A label that is absent gives a marker text, so the comparison fails with a readable message
    // and no null pointer is followed.
    auto text = [&](const char* name) {
        auto* label = dialog.findChild<QLabel*>(name);
        return label ? label->text().toStdString() : std::string("(missing)");
    };
    EXPECT_EQ(dialog.windowTitle(), "Orvane");
    EXPECT_EQ(text("ctl1401"), szProductTitle);
    EXPECT_EQ(text("ctl1402"), "1.0.0");
    EXPECT_EQ(text("ctl1403"), "Copyright (C) 2026 Quillmark Systems");
    EXPECT_EQ(text("ctl1405"), "Orvane is a trademark of Quillmark Systems");
    EXPECT_EQ(text("ctl1404"), SystemDescription(RunningSystemVersion()));
    EXPECT_EQ(text("ctl5215"), *LoadResString(10052));
    for (const char* name : {"ctl1401", "ctl1402", "ctl1403", "ctl1404", "ctl1405", "ctl5215"}) // for screen readers
        EXPECT_EQ(dialog.findChild<QLabel*>(name)->accessibleDescription().toStdString(), text(name)) << name;
    // The title and the trademark line have different font sizes, given in pixels so that they do
    // not depend on the screen resolution.
    EXPECT_EQ(dialog.findChild<QLabel*>("ctl1401")->font().pixelSize(), 14);
    EXPECT_EQ(dialog.findChild<QLabel*>("ctl1405")->font().pixelSize(), 11);
}

} // namespace
