#pragma once
#include <QWidget>

#include <functional>
#include <memory>

class Control;

// The window of a custom control: it owns the control object and routes its events to it.
class ControlWindow : public QWidget {
public:
    using Factory = std::function<std::unique_ptr<Control>(QWidget* window)>;

    // Makes the window, then the object (with the window's text already set), then runs
    // Control::OnCreate.
    ControlWindow(const Factory& factory, const std::wstring& text, QWidget* parent);
    ~ControlWindow() override;

    Control* GetControl() const { return control_.get(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Control> control_;
};
