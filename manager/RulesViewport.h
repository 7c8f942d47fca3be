#pragma once
#include <QWidget>

#include <functional>

class QScrollBar;

// The area of the rules editor in which its rows lie and are clipped. It tells the editor when its
// size changes, so that the rows follow, and hands the mouse wheel to the editor's scroll bar.
class RulesViewport : public QWidget {
public:
    RulesViewport(QWidget* parent, QScrollBar* bar, std::function<void()> resized);

    // A wheel turned over `list` while it has not the focus scrolls the rows instead of choosing
    // another entry, so that scrolling never changes a rule.
    void ScrollOverList(QWidget* list);
    // The editor is going: no more calls to it.
    void Detach() { resized_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollBar* bar_;
    std::function<void()> resized_;
};
