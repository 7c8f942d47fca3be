/*
 * A plain text editor whose Tab moves focus; its key handler catches only Ctrl+Tab to insert a tab
 * character and passes every other key on.
 */
#include "manager/windows/MultiLineEdit.h"

#include <QKeyEvent>

MultiLineEdit::MultiLineEdit(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
