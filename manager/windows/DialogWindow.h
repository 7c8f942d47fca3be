#pragma once
#include "manager/windows/RoutedWindow.h"

#include <QDialog>

class Dialog;

// The Qt window of one run of a Dialog. Enter, Escape, the close box and F1 come to the dialog's
// OK, Cancel and Help like its buttons do.
class DialogWindow : public RoutedWindow<QDialog> {
public:
    DialogWindow(Dialog* dialog, QWidget* owner);

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dialog* dialog_;
};
