/*
 * Shows the keyboard table from a string resource in a parentless text window. One static QPointer
 * records whether it is open: closing deletes the widget, which clears the pointer and lets the
 * next command open a new one.
 */
#include "terminal/ui/key_table_window.h"

#include "core/message_box.h"
#include "platform/string_table.h"
#include "terminal/key_table_text.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace {

constexpr unsigned IDS_KEY_TABLE_TEXT = 61223;
constexpr unsigned IDS_KEY_TABLE_TITLE = 11006;
constexpr unsigned IDS_KEY_TABLE_OPEN = 61416;
constexpr std::size_t kMaxTextChars = 2000;
constexpr int kFontPixels = 14;

// A QPointer turns null by itself when its widget is destroyed, so no close handler is needed.
QPointer<QPlainTextEdit>& Window()
{
    static QPointer<QPlainTextEdit> window;
    return window;
}

QString JoinedLines()
{
    QStringList lines;
    for (const std::string& line : KeyTableLines(LoadResString(IDS_KEY_TABLE_TEXT, kMaxTextChars).value_or("")))
        lines << QString::fromLatin1(line.c_str());
    return lines.join('\n');
}

} // namespace

bool IsKeyboardTableOpen() { return !Window().isNull(); }

void OnDefaultKeyboardTable()
{
    if (IsKeyboardTableOpen()) {
        MsgBox(MB_OK | MB_ICONSTOP, IDS_KEY_TABLE_OPEN);
        return;
    }
    auto* w = new QPlainTextEdit;
    // Without deletion on close, the closed window would still count as open and block the
    // command.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setAttribute(Qt::WA_QuitOnClose, false);
    w->setObjectName("keyboardTable");
    w->setWindowIcon(w->style()->standardIcon(QStyle::SP_MessageBoxInformation));
    w->setReadOnly(true);
    w->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixels);
    w->setFont(font);
    w->setWindowTitle(QString::fromLatin1(LoadResString(IDS_KEY_TABLE_TITLE).value_or("").c_str()));
    w->setPlainText(JoinedLines());
    const QFontMetrics metrics(font);
    // About 40 letters wide and 20 lines high. The size is set before the position, which is
    // computed from it.
    w->resize(metrics.horizontalAdvance('M') * 40, metrics.lineSpacing() * 20);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const KeyTableOrigin at = KeyTableWindowOrigin(area.width(), area.height(), w->width(), w->height());
        // The computed origin is relative to the screen, so the screen's own offset in the desktop
        // is added.
        w->move(area.x() + at.x, area.y() + at.y);
    }
    Window() = w;
    w->show();
}
