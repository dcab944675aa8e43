// The viewer's keyboard window: paints the map model, forwards keys and the pointer to it,
// and repaints exactly the model's update region.
#pragma once

#include "keymaps/keyatlas/key_painter.h"
#include "keymaps/keyboard_model.h"
#include "keymaps/map_command_line.h"

#include <QBasicTimer>
#include <QFont>
#include <QWidget>

class QLabel;

class CKeyboardViewWnd : public QWidget, public IKeyboardWindow {
    Q_OBJECT
public:
    CKeyboardViewWnd(const MapCommandLine& args, QWidget* parent);

    CUpdateRegion& UpdateRegion() override { return m_region; }
    void ShowArrowCursor() override;
    void StartAnimation() override;
    void StopAnimation() override;
    bool LeftButton() const override { return m_bLeft; }
    bool RightButton() const override { return m_bRight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void SetUp();
    void UpdateStateLabel();
    void RedrawUpdateRegion();
    void PointerMove(const QPoint& pos);
    void ShowState(std::uint32_t state);

    MapCommandLine m_args;
    CUpdateRegion m_region;
    CKeyMapModel m_model{*this};
    CKeyPainter m_painter;
    QFont m_font;
    QLabel* m_pStateLabel = nullptr;
    std::string m_strLastStateName;
    bool m_bSetUp = false;
    bool m_bLeft = false;
    bool m_bRight = false;
    bool m_bInside = false;
    bool m_bKeyHeld = false;
    QBasicTimer m_tracking;  // 50 ms while the pointer is inside
    QBasicTimer m_animation; // 250 ms while an animated highlight is shown
    int m_nAnimationCount = 0;
};
