/*
 * Runs the hot spot command through its dialog and checks the key menu in the resource file. The
 * command blocks while the dialog is open, so OnOpen registers beforehand what closes it.
 */
#include "frame_fixture.h"

#include "../support/on_modal_open.h"
#include "dialogs/ui/hot_spots_dialog.h"
#include "terminal/commands.h"
#include "terminal/hot_spots.h"
#include "terminal/menu_resource.h"

#include <QCheckBox>

namespace {

class HotSpotCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        // The base SetUp resets Wnd, so the fields below must be set after it.
        FrameTest::SetUp();
        Wnd.bSessionLoaded = 1;
        Wnd.strUserDir = m_dir.path().string();
        HotSpots() = CHotSpotList{};
        // One button in the shared list makes clearing visible.
        HotSpots().buttons.emplace_back();
    }
    TempDir m_dir;
};

TEST_F(HotSpotCommandTest, OkClearsTheButtonsForARescanAndCancelKeepsThem)
{
    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) { d.reject(); });
    EXPECT_TRUE(frame->OnCommand(ID_HOT_SPOTS));
    EXPECT_EQ(HotSpots().buttons.size(), 1u);
    EXPECT_EQ(Wnd.bRescanHotSpots, 0);

    OnOpen<CDlgHotSpots>([](CDlgHotSpots& d) {
        EXPECT_FALSE(Ctl<QCheckBox>(d, 5013).isChecked());
        d.accept();
    });
    EXPECT_TRUE(frame->OnCommand(ID_HOT_SPOTS));
    EXPECT_TRUE(HotSpots().buttons.empty());
    // Accepting leaves the list empty and asks for a new scan through this flag.
    EXPECT_EQ(Wnd.bRescanHotSpots, 1);
}

TEST(HotSpotKeyMenu, EveryItemOfMenu150HasItsText)
{
    ASSERT_TRUE(LoadResourceFile());
    QFile file(":/OrvaneRes/menus/150.menu");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto menu = ParseMenuResource(file.readAll().toStdString());
    ASSERT_TRUE(menu && !menu->empty());
    const std::vector<MenuNode>& items = menu->front().children;
    // Both ends count: 32834 - 32780 + 1 = 55 items, with ids that rise by one without gaps.
    ASSERT_EQ(items.size(), 32834u - 32780u + 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].command, 32780u + i);
        EXPECT_FALSE(LoadResString(items[i].text).value_or("").empty()) << items[i].command;
    }
    EXPECT_FALSE(QPixmap(":/OrvaneRes/icons/151.png").isNull());
}

} // namespace
