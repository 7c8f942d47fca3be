#pragma once
#include <QObject>

class QWidget;

// Qt lets the wheel change a drop-down list, a spin box or a slider that the pointer merely
// passes over, and gives it the focus on the way: a wheel turned to scroll a page changed settings,
// which were then saved. Installed on the application, this rule covers every such control of the
// program, new ones included: they take the focus by click and Tab only, and the wheel over one
// that the user has not given the focus (by a click, Tab or a mnemonic; the first control that a
// window focuses as it opens has not been given it) goes on to what holds it instead, which
// scrolls if it can.
class WheelGuard : public QObject {
public:
    explicit WheelGuard(QObject* parent = nullptr);

    // A control whose value the wheel would change (a scroll bar is not: the wheel is its purpose).
    static bool Covers(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The user's Tab (or Shift+Tab) key is being handled: the focus it moves is given by the user.
    bool tabKey_ = false;
};
