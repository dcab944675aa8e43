/*
 * Checks the window helpers: dropping queued mouse events, showing a control's help and centring a
 * window. Help is found through the controlId and helpId properties, where helpId names an entry
 * of the string table. The tests show a dialog, load a small table and then either ask for help at
 * a screen position or send events to a dialog prepared by InstallDialogHelp. A popup is hidden
 * again after a check, so that the next check cannot mistake it for its own.
 */
#include "core/ui/window_helpers.h"

#include "platform/string_table.h"
#include "tests/support/help_popup.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeWidget>
#include <QWhatsThis>
#include <gtest/gtest.h>

namespace {

// Counts events as they arrive, before QWidget handles them, so an event dropped on the way shows
// up as a missing count.
class EventCounter : public QWidget {
public:
    int mouse = 0;
    int other = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove)
            ++mouse;
        if (e->type() == QEvent::User)
            ++other;
        return QWidget::event(e);
    }
};

TEST(WindowHelpers, FlushDropsOnlyMouseEvents)
{
    EventCounter w;
    const QPointF at(5, 5);
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, {}));
    QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
    // The flush delivers the queued user event at once and discards the press and the move, so the
    // counts can be read without another round of the event loop.
    FlushMouseMessages();
    EXPECT_EQ(w.mouse, 0);
    EXPECT_EQ(w.other, 1);
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.mouse, 1); // the filter is gone afterwards
}

TEST(WindowHelpers, ControlHelpNeedsBothIdsAndAText)
{
    ASSERT_TRUE(LoadStringTable("70001\tThe host name or address.\n"));
    QDialog dialog;
    dialog.setGeometry(100, 100, 300, 200);
    auto* host = new QLabel("Host", &dialog);
    host->setGeometry(10, 10, 100, 20);
    host->setProperty("controlId", 1001);
    host->setProperty("helpId", 70001);
    auto* hidden = new QLabel("Port", &dialog);
    hidden->setGeometry(10, 40, 100, 20);
    hidden->setProperty("controlId", 1002);
    hidden->setProperty("helpId", 70001);
    // The hidden label still covers (15, 45), the position asked about below, so help is found
    // there although nothing is visible.
    hidden->hide();
    auto* noHelp = new QLabel("LU", &dialog);
    noHelp->setGeometry(10, 70, 100, 20);
    noHelp->setProperty("controlId", 1003);
    auto* missing = new QLabel("Model", &dialog);
    missing->setGeometry(10, 100, 100, 20);
    missing->setProperty("controlId", 1004);
    // This ID has no entry in the table loaded above, while noHelp lacks the property altogether.
    // Both have to give false.
    missing->setProperty("helpId", 70009);
    dialog.show();

    auto at = [&](QWidget* w) { return w->mapToGlobal(QPoint(5, 5)); };
    EXPECT_TRUE(ShowControlHelp(&dialog, &dialog, at(host)));
    EXPECT_TRUE(HelpPopupShown());
    QWhatsThis::hideText();
    EXPECT_TRUE(ShowControlHelp(&dialog, &dialog, dialog.mapToGlobal(QPoint(15, 45)))); // hidden control
    QWhatsThis::hideText();
    EXPECT_FALSE(ShowControlHelp(&dialog, &dialog, at(noHelp)));
    EXPECT_FALSE(ShowControlHelp(&dialog, &dialog, at(missing)));
    EXPECT_FALSE(ShowControlHelp(&dialog, &dialog, dialog.mapToGlobal(QPoint(250, 150)))); // no control
}

// A click inside a list lands on its viewport, a part without an id: the list's help shows.
TEST(WindowHelpers, APartOfAControlShowsTheControlsHelp)
{
    ASSERT_TRUE(LoadStringTable("70001\tThe positions.\n"));
    QDialog dialog;
    dialog.setGeometry(100, 100, 300, 200);
    auto* list = new QTreeWidget(&dialog);
    list->setGeometry(10, 10, 200, 150);
    list->setProperty("controlId", 1001);
    list->setProperty("helpId", 70001);
    dialog.show();
    const QPoint inside = list->viewport()->mapToGlobal(list->viewport()->rect().center());
    EXPECT_TRUE(ShowControlHelp(&dialog, &dialog, inside));
    EXPECT_TRUE(HelpPopupShown());
    QWhatsThis::hideText();
}

// F1 on the focused control and a right click anywhere in the dialog reach its help; a
// control without a text gives none.
TEST(WindowHelpers, InstalledDialogHelpAnswersF1AndRightClick)
{
    ASSERT_TRUE(LoadStringTable("327781\tThe host name or address.\n"));
    QDialog dialog;
    dialog.setGeometry(100, 100, 300, 200);
    InstallDialogHelp(&dialog);
    auto* host = new QLineEdit(&dialog);
    host->setGeometry(10, 10, 100, 20);
    // The table ID is the control number plus 327680, so 101 finds 327781, and 102 needs 327782,
    // which is loaded only later in this test.
    SetControlHelp(host, 101);
    auto* port = new QLabel("Port", &dialog);
    port->setGeometry(10, 40, 100, 20);
    SetControlHelp(port, 102);
    dialog.show();
    host->setFocus();

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(host, &f1);
    EXPECT_TRUE(HelpPopupShown());
    QWhatsThis::hideText();

    const QPoint onPort = port->mapToGlobal(QPoint(5, 5));
    QContextMenuEvent onLabel(QContextMenuEvent::Mouse, port->mapFromGlobal(onPort), onPort);
    QApplication::sendEvent(port, &onLabel);
    EXPECT_FALSE(HelpPopupShown()); // 102 has no text

    ASSERT_TRUE(LoadStringTable("327782\tThe port.\n"));
    QContextMenuEvent again(QContextMenuEvent::Mouse, port->mapFromGlobal(onPort), onPort);
    QApplication::sendEvent(port, &again);
    EXPECT_TRUE(HelpPopupShown());
    QWhatsThis::hideText();

    // QWidget ignores context menu events while it is disabled, so the help cannot depend on the
    // label handling the event itself.
    port->setEnabled(false); // a disabled control is explained too
    QContextMenuEvent disabled(QContextMenuEvent::Mouse, port->mapFromGlobal(onPort), onPort);
    QApplication::sendEvent(port, &disabled);
    EXPECT_TRUE(HelpPopupShown());
    QWhatsThis::hideText();
}

TEST(WindowHelpers, CentredOverTheReferenceInsideTheWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget reference;
    reference.setGeometry(work.left() + 100, work.top() + 100, 400, 300);
    reference.show();
    QWidget window;
    window.resize(200, 100);
    window.show();
    CenterWindowInWorkArea(&window, &reference);
    const QRect ref = reference.frameGeometry();
    // The space left over is split evenly: leaving frames aside, a window 200 wide over a
    // reference 400 wide starts 100 in from the reference's left edge.
    EXPECT_EQ(window.frameGeometry().left(), ref.left() + (ref.width() - window.frameGeometry().width()) / 2);
    EXPECT_EQ(window.frameGeometry().top(), ref.top() + (ref.height() - window.frameGeometry().height()) / 2);

    // Centred here, the window would start about 50 beyond the right edge, since half of the 200
    // spare pixels is added to right - 50. It has to be pulled back into the work area.
    reference.move(work.right() - 50, work.bottom() - 50);
    CenterWindowInWorkArea(&window, &reference);
    EXPECT_LE(window.frameGeometry().right(), work.right());
    EXPECT_LE(window.frameGeometry().bottom(), work.bottom());
}

} // namespace
