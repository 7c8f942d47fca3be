/*
 * Turns the Qt dialog's accept and reject, F1 and Enter into commands for the owning Dialog's
 * DispatchCommand, each inside Guarded so that an exception is caught there. The overridden accept
 * and reject do not close the window by themselves.
 */
#include "manager/windows/DialogWindow.h"

#include "manager/windows/Commands.h"
#include "manager/windows/Dialog.h"

#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

DialogWindow::DialogWindow(Dialog* dialog, QWidget* owner) : RoutedWindow<QDialog>(dialog, owner), dialog_(dialog) {}

void DialogWindow::accept() {
    Guarded([this] { dialog_->DispatchCommand(IDOK, BN_CLICKED); });
}

void DialogWindow::reject() {
    Guarded([this] { dialog_->DispatchCommand(IDCANCEL, BN_CLICKED); });
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Guarded([this] { dialog_->DispatchCommand(IDHELP, BN_CLICKED); });
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // Enter means OK even in a dialog without a default button.
        const auto buttons = findChildren<QPushButton*>();
        // Only a visible default button counts; when there is one, QDialog's own handling below
        // presses it.
        const bool hasDefault = std::any_of(buttons.begin(), buttons.end(),
                                            [](QPushButton* b) { return b->isDefault() && b->isVisible(); });
        if (!hasDefault) {
            accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
