#pragma once
#include <string>

class QWidget;

// One check of the input of a dialog or page. A failing validator shows its message through its
// handler before it returns false.
class Validator {
public:
    explicit Validator(int control) : control_(control) {}
    Validator(const Validator&) = delete;
    Validator& operator=(const Validator&) = delete;
    virtual ~Validator() = default;

    // `window` is the dialog or page whose controls are checked.
    virtual bool Validate(QWidget* window) = 0;

    int GetControlId() const { return control_; }

protected:
    // The whole text of the checked control. Throws the system-error Exception when the window has
    // no such control.
    std::wstring ReadText(QWidget* window) const;
    QWidget* Control(QWidget* window) const;

    int control_;
};
