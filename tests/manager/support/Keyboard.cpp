/*
 * Sends keystrokes through QTest to the widget that would get them from a real keyboard.
 * FocusedControl picks that widget: an open popup, else the focus widget of the window in front,
 * after making that window active and waiting for it. Press, TypeKeys and TabTo all aim through
 * it. ChooseMenuItem builds on Press: it opens a menu with the Alt mnemonic, waits up to five
 * seconds for the popup, then presses the item's key.
 */
#include "support/Keyboard.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace managertest {

namespace {

// Order of preference: the active modal dialog, then the first visible QMainWindow, then whatever
// window Qt reports as active, which may be null.
QWidget* WindowInFront() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible()) return window;
    return QApplication::activeWindow();
}

}  // namespace

QWidget* FocusedControl() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    QWidget* front = WindowInFront();
    if (front && QApplication::activeWindow() != front) {
        QApplication::setActiveWindow(front);
        // If activation is not confirmed, null is returned, and the callers' QVERIFY2 fails the
        // test instead of typing into the wrong window.
        if (!QTest::qWaitForWindowActive(front)) return nullptr;
    }
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return front;
}

// Once the test has failed the keys are not pressed: each would wait for a window that may never
// become active again, and a walk with Tab would add that wait forty times.

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QTest::currentTestFailed()) return;
    QWidget* target = FocusedControl();
    QVERIFY2(target, "no focus widget");
    QTest::keyClick(target, key, modifiers);
    if (modifiers & Qt::AltModifier) QTest::qWait(250);
    QCoreApplication::processEvents();
}

void TypeKeys(const QString& text) {
    if (QTest::currentTestFailed()) return;
    QWidget* target = FocusedControl();
    QVERIFY2(target, "no focus widget");
    QTest::keyClicks(target, text);
}

bool TabTo(QWidget* control) {
    // At most 40 presses; the loop also stops early once the control has focus or the test has
    // failed.
    for (int i = 0; i < 40 && QApplication::focusWidget() != control && !QTest::currentTestFailed(); ++i)
        Press(Qt::Key_Tab);
    return QApplication::focusWidget() == control;
}

void ChooseMenuItem(Qt::Key title, Qt::Key item) {
    Press(title, Qt::AltModifier);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000), "no menu opened");
    Press(item);
}

}  // namespace managertest
