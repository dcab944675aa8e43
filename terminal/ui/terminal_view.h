// The terminal view: the client of the main frame that shows the screen above the one-cell
// OIA line. It receives the view's private messages and runs the view timers.
#pragma once

#include "core/ui/ui_receiver.h"
#include "terminal/font_fit.h"
#include "terminal/ui/screen_painter.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>

class CViewMouse;
class CViewScreen;
struct ColorScheme;

class CTerminalView : public QAbstractScrollArea, public IUiReceiver {
    Q_OBJECT
public:
    explicit CTerminalView(QWidget* parent = nullptr);
    ~CTerminalView() override;

    // Starts (or restarts) and stops a view timer by its IDT_ id.
    void StartViewTimer(unsigned id, unsigned milliseconds);
    void StopViewTimer(unsigned id);
    bool IsViewTimerRunning(unsigned id) const;

    void OnPrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
    void OnTimer(unsigned id);

    // The UI sink's traffic for the view.
    void ReceivePrivateMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void StartTimer(unsigned id, unsigned milliseconds) override { StartViewTimer(id, milliseconds); }
    void StopTimer(unsigned id) override { StopViewTimer(id); }

    // Fits font and frame as the settings say; with `recreate` the screen image is rebuilt.
    void ApplyFont(bool recreate);
    void RecreateScreenImage();
    // Makes a scheme live: its button colours derived, the OIA line blanked in the new
    // colours and the screen rendered and shown at once.
    void ApplyColorScheme(const ColorScheme& scheme);
    const QImage& ScreenImage() const { return m_renderer.Image(); }
    // Drawing into the image by hand makes the renderer draw it all anew next time.
    QImage& ScreenImage() { return m_renderer.EditImage(); }
    CScreenRenderer& Renderer() { return m_renderer; }
    CViewScreen& Screen() { return *m_screenPaint; }
    CViewMouse& Mouse() { return *m_mouse; }

    // Scroll geometry of the view.
    void ResetScrollBars();
    void UpdateScrollRanges();

    // The OIA strip: the bottom cell height + 1 pixels of the client area.
    QRect OiaRect() const;

    // While held, a resize of the view leaves the font as it is (the frame is being refitted);
    // released, the font fits the client the view has then (a maximised frame keeps its size).
    void HoldFontSize(bool hold);

    // Command 32837: a hot spot from the context menu's candidate, edited, then added to the
    // current set and saved.
    void OnDefineHotSpot();

    // Set while the text-blink timer repaints (painting then skips the hot-spot rescan).
    bool BlinkRepaint() const { return m_blinkRepaint; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The viewport's own size: the font follows it, or the scroll ranges do.
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // A double click does nothing more than its first press did.
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Tab and Shift+Tab are keys of the terminal, not moves of the focus.
    bool focusNextPrevChild(bool next) override;

private:
    void PaintOia(QPainter& p);
    void BlinkTick();
    // With AutoFontSize: the font fitted to the client, the screen image rebuilt when it changed.
    void RefitFont();

    std::map<unsigned, std::unique_ptr<QTimer>> m_timers;
    CScreenRenderer m_renderer;
    bool m_blinkRepaint = false;
    bool m_holdFont = false;
    std::unique_ptr<CViewScreen> m_screenPaint;
    std::unique_ptr<CViewMouse> m_mouse;
};
