/*
 * Lays out two panes and the bar between them inside a rectangle of the parent, from a centre
 * position measured across the bar. MoveTo and SetPosition feed Layout, which places the first
 * pane, the bar and the second pane in turn. Mouse events on the bar run a drag in which a
 * separate patterned line, a child of the parent, shows the new place, and the release commits it.
 * position_ is the committed place, drawnPosition_ is where the line was last drawn, and
 * savedPosition_ is the place restored when a drag is broken off.
 */
#include "manager/SplitterWindow.h"

#include "manager/windows/DesktopServices.h"
#include "manager/windows/RoutedWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace {

// Qt takes no negative sizes; a pane squeezed out of its rectangle is simply empty.
void Place(QWidget* window, int x, int y, int width, int height, bool repaint) {
    // A side set to null, or a pane already destroyed (its QPointer then reads null), is skipped.
    if (!window) return;
    window->setGeometry(x, y, std::max(0, width), std::max(0, height));
    if (repaint) window->update();
}

}  // namespace

// All three positions start equal, so a drag broken off before any move restores the starting
// value.
SplitterWindow::SplitterWindow(int position, bool vertical)
    : position_(position), drawnPosition_(position), savedPosition_(position), vertical_(vertical) {}

QWidget* SplitterWindow::MakeWindow(const CreateParams&, QWidget* parent) {
    auto* bar = new RoutedWindow<QWidget>(this, parent);
    bar->setObjectName(QStringLiteral("splitter"));
    bar->setCursor(vertical_ ? Qt::SplitHCursor : Qt::SplitVCursor);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Button);
    // The bar lies between the panes in the tab order only as far as Escape during a drag goes.
    bar->setFocusPolicy(Qt::ClickFocus);
    return bar;
}

void SplitterWindow::SetPanes(QWidget* first, QWidget* second) {
    first_ = first;
    second_ = second;
}

void SplitterWindow::SetBarWidth(int width) {
    if (width < 1) {
        Desktop().MessageBox(GetHwnd(), L"Invalid Splitter bar width", L"Error", DesktopServices::Buttons::Ok,
                             DesktopServices::Icon::None);
        return;
    }
    barWidth_ = width;
}

void SplitterWindow::MoveTo(int left, int top, int right, int bottom, bool repaint) {
    left_ = left;
    top_ = top;
    // Right and bottom are taken as exclusive edges, so the width and height are the plain
    // differences.
    width_ = right - left;
    height_ = bottom - top;
    Layout(repaint);
}

void SplitterWindow::SetPosition(int position) {
    // Both 0 and Extent() are accepted; before the first MoveTo the extent is 0, so only 0 passes.
    if (position < 0 || position > Extent()) return;
    position_ = drawnPosition_ = position;
    // Before the bar's window exists only the value is stored, and the next MoveTo lays it out.
    if (GetHwnd()) Layout(true);
}

void SplitterWindow::Layout(bool repaint) {
    // With neither pane set nothing is laid out, and the bar itself is not placed either.
    if (!first_ && !second_) return;
    const int b = barWidth_;
    const int p = position_;
    // The bar is centred on p. With b = 3, p = 100 and an extent of 300, the first pane gets 99,
    // the bar starts at 99 with 3, and the second pane starts at 102 with 198, so 99 + 3 + 198 =
    // 300. Near the far edge the first pane and the bar are cut to the extent, and a negative
    // second size becomes 0 in Place.
    const int firstSize = std::min(Extent(), p - b / 2);
    const int secondStart = p - b / 2 + b;
    const int secondSize = Extent() - p - b + b / 2;
    const int barSize = std::min(b, Extent() - p + b / 2);
    if (vertical_) {
        Place(first_, left_, top_, firstSize, height_, repaint);
        Place(second_, left_ + secondStart, top_, secondSize, height_, repaint);
        Place(GetHwnd(), left_ + p - b / 2, top_, barSize, height_, repaint);
    } else {
        Place(first_, left_, top_, width_, firstSize, repaint);
        Place(second_, left_, top_ + secondStart, width_, secondSize, repaint);
        Place(GetHwnd(), left_, top_ + p - b / 2, width_, barSize, repaint);
    }
}

void SplitterWindow::ShowDragLine(int position) {
    // The line is a sibling of the bar in the parent, made on first use and reused afterwards;
    // without a parent no line is shown.
    QWidget* parent = GetHwnd() ? GetHwnd()->parentWidget() : nullptr;
    if (!parent) return;
    if (!dragLine_) {
        dragLine_ = new QWidget(parent);
        dragLine_->setObjectName(QStringLiteral("splitter-drag-line"));
        // The line lets mouse events through, so it never takes the mouse from what lies under it.
        dragLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
        dragLine_->setAutoFillBackground(true);
        QPalette palette = dragLine_->palette();
        palette.setBrush(QPalette::Window, QBrush(Qt::black, Qt::Dense4Pattern));
        dragLine_->setPalette(palette);
    }
    const int b = barWidth_;
    if (vertical_) dragLine_->setGeometry(left_ + position - b / 2, top_, b, height_);
    else dragLine_->setGeometry(left_, top_ + position - b / 2, width_, b);
    dragLine_->show();
    // Raising keeps the line above the panes and the bar it crosses.
    dragLine_->raise();
    // The drawn position is what the release commits.
    drawnPosition_ = position;
}

void SplitterWindow::HideDragLine() {
    if (dragLine_) dragLine_->hide();
}

void SplitterWindow::EndDrag() {
    // Releasing the grab taken at the press lets other windows have the mouse again.
    if (GetHwnd()) GetHwnd()->releaseMouse();
    dragging_ = false;
}

bool SplitterWindow::WndProc(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        // The grab keeps move and release events coming to the bar even when the pointer leaves
        // it, and the focus lets Escape and the loss of focus reach it.
        GetHwnd()->grabMouse();
        GetHwnd()->setFocus();
        dragging_ = true;
        ShowDragLine(position_);
        savedPosition_ = position_;
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_) return false;
        // The event position is relative to the bar; mapped to the parent and then taken from the
        // rectangle's origin, it becomes an offset across the bar.
        const QPoint at = GetHwnd()->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint());
        const int b = barWidth_;
        const int offset = vertical_ ? at.x() - left_ : at.y() - top_;
        // The line's centre is kept half a bar from either edge: b = 3 with an extent of 300 gives
        // 1 to 299, and a rectangle narrower than the bar pins it at 1.
        ShowDragLine(std::clamp(offset, b / 2, std::max(b / 2, Extent() - b / 2)));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!dragging_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        HideDragLine();
        // Committing the drawn position and then calling Layout moves the panes once, at the
        // release.
        position_ = drawnPosition_;
        Layout(true);
        EndDrag();
        return true;
    }
    case QEvent::KeyPress:
        // Escape during a drag falls through to the same cancel as a loss of focus; any other key,
        // or Escape with no drag, is left unhandled.
        if (!dragging_ || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        [[fallthrough]];
    case QEvent::FocusOut:
        if (!dragging_) return false;
        // A drag broken off leaves the panes where they were.
        EndDrag();
        HideDragLine();
        // No Layout is needed here, because the panes never moved during the drag.
        position_ = drawnPosition_ = savedPosition_;
        return true;
    default:
        // Every other event goes to the base window's handling.
        return CWnd::WndProc(event);
    }
}
