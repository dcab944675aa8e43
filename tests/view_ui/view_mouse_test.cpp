#include "view_fixture.h"

#include "../support/on_modal_open.h"
#include "automation/macro_ui.h"
#include "dialogs/ui/hot_spot_edit_dialogs.h"
#include "host/code_page.h"
#include "terminal/hot_spot_run.h"
#include "terminal/hot_spots.h"
#include "terminal/key_actions.h"
#include "terminal/ui/terminal_view.h"
#include "terminal/ui/view_mouse.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <chrono>
#include <future>
#include <thread>

namespace {

class ViewMouseTest : public ViewPaintTest {
protected:
    void SetUp() override
    {
        ViewPaintTest::SetUp();
        SelectCodePage(CodePageFromCCSID(37));
        Field(0, 0x20);
        Put(1, "ABCDEFG");
        Put(81, "HIJKLMN");
        Field(200, 0x00);
        PS.UpdateFlags();
        PS.m_nCursor = 201;
        ShowFrame();
        view = frame->View();
        view->RecreateScreenImage();
        view->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        HotSpots() = CHotSpotList();
        ViewPaintTest::TearDown();
    }
    // The centre of a cell in viewport pixels.
    QPoint At(int column, int row) const
    {
        return QPoint(column * cell.width + cell.width / 2 + 1, row * cell.height + cell.height / 2);
    }
    // "PF3 Exit" on row 2 from column 1 with its hot spot, painted: one button.
    void ShowPf3ExitButton()
    {
        Put(161, "PF3 Exit");
        Wnd.bUseHotSpots = 1;
        HotSpots().defs.resize(1);
        HotSpots().defs[0].Parse("PF3\\ Exit,<Pf3>,28672");
        Wnd.bRescanHotSpots = 1;
        Wnd.bScreenBitmapValid = 0;
        view->viewport()->repaint();
    }
    CTerminalView* view = nullptr;
};

TEST_F(ViewMouseTest, DragOverThreeColumnsAndTwoRowsThenCopy)
{
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, At(2, 0));
    QTest::mouseMove(view->viewport(), At(4, 1));
    QMouseEvent move(QEvent::MouseMove, At(4, 1), view->viewport()->mapToGlobal(At(4, 1)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, At(4, 1));
    ASSERT_TRUE(Wnd.bSelectionMarked);
    EXPECT_EQ(PS.m_nCursor, 201u); // a drag does not move the cursor
    ASSERT_TRUE(frame->OnCommand(ID_EDIT_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), "BCD\r\nIJK\r\n");
    EXPECT_FALSE(Wnd.bSelectionMarked);
}

TEST_F(ViewMouseTest, AClickMovesTheCursorAndReplayUsesTheSameHandler)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(5, 3));
    EXPECT_EQ(PS.m_nCursor, 3u * 80 + 5);
    ASSERT_TRUE(MacroUi().ClickCell);
    MacroUi().ClickCell(7, 2);
    EXPECT_EQ(PS.m_nCursor, 2u * 80 + 7);
    MacroUi().DragCells(1, 0, 3, 1);
    ASSERT_TRUE(Wnd.bSelectionMarked);
    view->Mouse().Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "ABC\r\nHIJ\r\n");
}

TEST_F(ViewMouseTest, PasteFromTheClipboardFillsTheField)
{
    QApplication::clipboard()->setText("xy\x01z");
    ASSERT_TRUE(frame->OnCommand(ID_EDIT_PASTE));
    EXPECT_EQ(PS.m_pChars[201], 'x');
    EXPECT_EQ(PS.m_pChars[202], 'y');
    EXPECT_EQ(PS.m_pChars[203], 'z');
    EXPECT_EQ(PS.m_nCursor, 201u);
}

TEST_F(ViewMouseTest, AHotSpotButtonIsDrawnAndAClickSendsItsKey)
{
    ShowPf3ExitButton();
    ASSERT_EQ(HotSpots().buttons.size(), 1u);
    const HotSpotRect r = HotSpots().buttons[0].rect;
    EXPECT_EQ(r, (HotSpotRect{1 * cell.width + 1, 2 * cell.height, 9 * cell.width + 1, 3 * cell.height}));
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(r.left + 2, r.top + 3), ColorFromRef(Wnd.ColorScheme.words[kButtonFace]));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(3, 2));
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0][0], 0xF3);
    EXPECT_EQ(PS.m_nCursor, 201u); // the click ran the button, it did not move the cursor
}

// A host write that is under way when the click comes: the click waits for it and finds
// no button where the text has gone, so it never runs the stale one.
TEST_F(ViewMouseTest, AClickDuringAHostWriteNeverRunsAStaleButton)
{
    ShowPf3ExitButton();
    ASSERT_EQ(HotSpots().buttons.size(), 1u);
    std::promise<void> locked;
    std::thread host([&] {
        MutexLock update(Wnd.hHostUpdateMutex);
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        {
            MutexLock screen(Wnd.hPaintMutex);
            Put(161, "        ");
        }
        Wnd.bRescanHotSpots = 1;
    });
    locked.get_future().wait();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(3, 2));
    host.join();
    EXPECT_TRUE(session.sent.empty());
    EXPECT_TRUE(HotSpots().buttons.empty());
}

// Through the window, as the window system delivers it: press, release, double click,
// release. The button runs once.
TEST_F(ViewMouseTest, ADoubleClickRunsAHotSpotOnce)
{
    ShowPf3ExitButton();
    ASSERT_EQ(HotSpots().buttons.size(), 1u);
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = view->viewport()->mapTo(frame.get(), At(3, 2));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    Wnd.nKeyboardLock = kLockFree; // the host answers the first PF3
    session.m_nReadState = RS_NONE;
    ContinueHotSpotKeys(); // what a second run of the button would have left to type
    EXPECT_EQ(session.sent.size(), 1u);
}

// The define command of the context menu over the word "ABCDEFG" of row 0: the edit dialog
// shows the word's definition and `edit` acts in it; the message boxes after it, answered.
class DefineHotSpotTest : public ViewMouseTest {
protected:
    void SetUp() override
    {
        ViewMouseTest::SetUp();
        Wnd.strUserDir = m_dir.path().string();
        m_dir.Write("HotSpots.hot", "[Main]\r\nHotSpot0=A,<Pf1>,0\r\n");
        Wnd.bUseHotSpots = 1;
        ASSERT_TRUE(HotSpots().Load("Main"));
        HotSpots().buttons.emplace_back(); // a hit of the last scan
    }
    std::vector<std::string> Define(const std::function<void(CDlgEditHotSpot&)>& edit)
    {
        std::vector<std::string> boxes;
        OnPopup([](QMenu& menu) -> QAction* {
            for (QAction* a : menu.actions())
                if (a->text().startsWith("Define"))
                    return a;
            return nullptr;
        });
        OnOpen<CDlgEditHotSpot>([&](CDlgEditHotSpot& d) {
            auto* timer = new QTimer(view);
            QObject::connect(timer, &QTimer::timeout, [timer, &boxes] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    boxes.push_back(box->text().toStdString() + (box->icon() == QMessageBox::Critical ? " (stop)" : ""));
                    box->button(QMessageBox::Ok)->click();
                    timer->deleteLater();
                }
            });
            timer->start(10);
            edit(d);
        });
        const QPoint at = At(3, 0);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &menu);
        return boxes;
    }
    TempDir m_dir;
};

TEST_F(DefineHotSpotTest, TheWordBecomesADefinitionOfTheSetAndIsSaved)
{
    const std::vector<std::string> boxes = Define([](CDlgEditHotSpot& d) {
        EXPECT_EQ(Ctl<QLineEdit>(d, 5017).text(), "ABCDEFG");
        EXPECT_EQ(d.focusWidget(), &Ctl<QLineEdit>(d, 5017));
        EXPECT_EQ(Ctl<QLineEdit>(d, 5017).selectedText(), "ABCDEFG");
        EXPECT_TRUE(Ctl<QRadioButton>(d, 5018).isChecked());
        EXPECT_TRUE(Ctl<QLineEdit>(d, 5021).text().isEmpty());
        for (unsigned on : {5027u, 5028u, 5029u})
            EXPECT_TRUE(Ctl<QCheckBox>(d, on).isChecked()) << on;
        EXPECT_FALSE(Ctl<QCheckBox>(d, 5036).isChecked());
        Ctl<QLineEdit>(d, 5021).setText("<Enter>");
        Ctl<QPushButton>(d, 1).click();
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(m_dir.Read("HotSpots.hot"), "[Main]\r\nHotSpot0=ABCDEFG,<Enter>,28672\r\nHotSpot1=A,<Pf1>,0\r\n");
    EXPECT_EQ(Wnd.bModified, 1);
    EXPECT_TRUE(HotSpots().buttons.empty());
    EXPECT_EQ(Wnd.bRescanHotSpots, 1);
}

// No set is current: nothing can be saved. Opened from the view the dialog has no list to
// check, so a trigger that the set holds in another case is taken.
TEST_F(DefineHotSpotTest, WithoutACurrentSetTheSaveFailsWithAStop)
{
    HotSpots().strSet.clear();
    bool accepted = false;
    const std::vector<std::string> boxes = Define([&](CDlgEditHotSpot& d) {
        Ctl<QLineEdit>(d, 5017).setText("a");
        Ctl<QLineEdit>(d, 5021).setText("<Enter>");
        Ctl<QPushButton>(d, 1).click();
        accepted = d.Accepted();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(boxes, std::vector<std::string>{LoadResString(61227).value_or("") + " (stop)"});
    EXPECT_EQ(m_dir.Read("HotSpots.hot"), "[Main]\r\nHotSpot0=A,<Pf1>,0\r\n");
    EXPECT_EQ(Wnd.bModified, 0);
    EXPECT_EQ(HotSpots().defs.size(), 2u); // the definitions stay changed in memory
    EXPECT_EQ(HotSpots().buttons.size(), 1u);
}

// With hot spots off the menu offers no define item; under policy 505 it is greyed and the
// command is refused. Neither opens the edit dialog.
TEST_F(DefineHotSpotTest, NoDefinitionWithHotSpotsOffOrUnderThePolicy)
{
    const struct {
        bool use, policy;
        bool offered, enabled;
    } cases[] = {{false, false, false, false}, {true, true, true, false}};
    for (const auto& c : cases) {
        Wnd.bUseHotSpots = c.use;
        DisabledPolicies().clear();
        if (c.policy)
            DisabledPolicies().insert(505);
        bool offered = false, enabled = false, opened = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&opened] {
            if (auto* d = qobject_cast<CDlgEditHotSpot*>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        watch.start(10);
        OnPopup([&](QMenu& menu) -> QAction* {
            for (QAction* a : menu.actions())
                if (a->text().startsWith("Define")) {
                    offered = true;
                    enabled = a->isEnabled();
                }
            return nullptr;
        });
        const QPoint at = At(3, 0);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &menu);
        frame->OnCommand(ID_DEFINE_HOT_SPOT);
        QApplication::processEvents();
        EXPECT_EQ(offered, c.offered) << c.use;
        EXPECT_EQ(enabled, c.enabled) << c.use;
        EXPECT_FALSE(opened) << c.use;
    }
    EXPECT_EQ(m_dir.Read("HotSpots.hot"), "[Main]\r\nHotSpot0=A,<Pf1>,0\r\n");
    EXPECT_EQ(HotSpots().defs.size(), 1u);
}

} // namespace
