/*
 * Builds the viewer's window around the keyboard view, which receives the command line, fills the
 * client area and takes the frame's focus, so key presses reach it.
 */
#include "keymaps/keyatlas/key_atlas_frame.h"

#include "keymaps/keyatlas/keyboard_view_wnd.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int kFrameWidth = 615;
constexpr int kFrameHeight = 240;

} // namespace

CKeyAtlasFrame::CKeyAtlasFrame(const MapCommandLine& args)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      m_pView(new CKeyboardViewWnd(args, this))
{
    setCentralWidget(m_pView);
    setFocusProxy(m_pView);
    setFixedSize(kFrameWidth, kFrameHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // QRect::right() is the last column inside the area, hence the + 1: an area 1920 wide from
        // 0 gives 1919 + 1 - 615 = 1305.
        move(area.right() + 1 - kFrameWidth, area.bottom() + 1 - kFrameHeight);
    }
}
