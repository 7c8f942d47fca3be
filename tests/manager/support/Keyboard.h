#pragma once
#include <QString>
#include <QTest>

class QWidget;

namespace managertest {

// Keys as the user presses them: to an open menu, else to the focused control of the window in
// front. A window that a modal dialog left is made active again, as the desktop would; with no
// modal window up, the main window is the one in front.
QWidget* FocusedControl();

// One key. A mnemonic (with Alt) is followed by a wait: a button's mnemonic clicks it only once its
// pressed look has shown, 100 ms later.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeKeys(const QString& text);

// Tab until `control` has the focus; false when a round of its window does not reach it.
bool TabTo(QWidget* control);

// A main-window menu item by its title's mnemonic and then its own.
void ChooseMenuItem(Qt::Key title, Qt::Key item);

}  // namespace managertest
