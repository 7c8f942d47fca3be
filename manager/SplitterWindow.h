#pragma once
#include "manager/windows/CWnd.h"

#include <QPointer>

// A bar between two panes that the user drags to share the space between them: the panes lie
// above and below a horizontal bar (left and right of a vertical one). The object is the bar's own
// window; the panes belong to their owners. While the bar is dragged only a line follows the
// mouse; the panes move when the button is let go, and Escape puts the bar back.
class SplitterWindow : public CWnd {
public:
    SplitterWindow(int position, bool vertical);

    // The panes are laid out from the next move or position on; null leaves a side empty.
    void SetPanes(QWidget* first, QWidget* second);
    // Below 1 is refused with a box and the width stays.
    void SetBarWidth(int width);
    int GetBarWidth() const { return barWidth_; }
    // Lays the panes and the bar out into this rectangle of the parent.
    void MoveTo(int left, int top, int right, int bottom, bool repaint);
    // The bar's centre line from the top (left) of the rectangle; outside the rectangle is ignored.
    void SetPosition(int position);
    int GetPosition() const { return position_; }

    bool WndProc(QEvent* event) override;

protected:
    QWidget* MakeWindow(const CreateParams& params, QWidget* parent) override;

private:
    void Layout(bool repaint);
    // The extent of the rectangle across the bar (height for a horizontal bar).
    int Extent() const { return vertical_ ? width_ : height_; }
    void ShowDragLine(int position);
    void HideDragLine();
    void EndDrag();

    QPointer<QWidget> first_;
    QPointer<QWidget> second_;
    QPointer<QWidget> dragLine_;
    int barWidth_ = 3;
    int position_;
    int drawnPosition_;
    int savedPosition_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool dragging_ = false;
    bool vertical_;
};
