#pragma once
#include <QPlainTextEdit>

// A text field of several lines. Tab and Shift+Tab move on to the next and previous control, as in
// every other field, so that a keyboard user can leave it; Ctrl+Tab writes a tab into the text.
class MultiLineEdit : public QPlainTextEdit {
public:
    explicit MultiLineEdit(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
