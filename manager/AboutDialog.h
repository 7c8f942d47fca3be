#pragma once
#include "manager/windows/Dialog.h"

// The about box: the program's picture, its maker, what it does and its version as
// major.minor.build, on white, without a title bar. A click anywhere closes it, as do Enter and
// Escape.
class AboutDialog : public Dialog {
public:
    static constexpr int kTemplate = 123;
    static constexpr int kPicture = 1021;
    static constexpr int kVersion = 1024;

    explicit AboutDialog(QWidget* owner);

    bool OnInitDialog() override;
    bool WndProc(QEvent* event) override;
    // A frame: without a title bar the white box would vanish against a white window behind it.
    void OnPaint(QPainter& painter) override;
};
