#pragma once
#include "manager/windows/Control.h"

#include <string>

// One validation message: a light red band across the top of a dialog or wizard page.
class NotificationControl : public Control {
public:
    static constexpr int kHeight = 20;

    explicit NotificationControl(QWidget* window);

    void OnCreate() override;
    void OnPaint(QPainter& painter) override;

    const std::wstring& GetText() const { return text_; }

private:
    std::wstring text_;
};
