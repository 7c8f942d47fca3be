#pragma once
#include <QWidget>

#include <functional>

class QScrollBar;

// The area of the rules editor in which its rows lie and are clipped. It tells the editor when its
// size changes, so that the rows follow, and hands the mouse wheel to the editor's scroll bar (also
// a turn over a row's list without the focus, which the application's wheel rule passes on).
class RulesViewport : public QWidget {
public:
    RulesViewport(QWidget* parent, QScrollBar* bar, std::function<void()> resized);

    // The editor is going: no more calls to it.
    void Detach() { resized_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QScrollBar* bar_;
    std::function<void()> resized_;
};
