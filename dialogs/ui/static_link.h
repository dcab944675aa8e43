// A text label drawn as a hyperlink: underlined, blue until it has been followed and purple
// afterwards. A click (a double click counts as one), Enter or Space hands its target to the
// desktop's URL handler; a target that may not be opened, or a handler that does not start,
// only beeps.
#pragma once

#include <QLabel>
#include <QString>

class CStaticLink : public QLabel {
    Q_OBJECT
public:
    explicit CStaticLink(QWidget* parent = nullptr);

    // What is opened; empty means the label's own text.
    QString m_strLink;
    bool Visited() const { return m_bVisited; }

    void OnClicked();

Q_SIGNALS:
    void opened(const QString& target);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ShowColour();

    bool m_bVisited = false;
    bool m_inDoubleClick = false; // the release that ends a double click opens nothing
    QColor m_clrVisited{128, 0, 128};
    QColor m_clrUnvisited{0, 0, 255};
};
