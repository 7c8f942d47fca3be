#pragma once
#include "manager/windows/Control.h"

#include <string>

class QFont;

// One validation message: a light red band across the top of a dialog or wizard page. A text too
// long for one line wraps onto more, so that the whole message can be read; it is also the band's
// tooltip, and its context menu copies it.
class NotificationControl : public Control {
public:
    // The band's height for a message of one line.
    static constexpr int kHeight = 20;

    explicit NotificationControl(QWidget* window);

    void OnCreate() override;
    void OnPaint(QPainter& painter) override;

    const std::wstring& GetText() const { return text_; }
    // The height the band needs to show all of `text` in `font` across `width` pixels.
    static int HeightFor(const std::wstring& text, const QFont& font, int width);

private:
    std::wstring text_;
};
