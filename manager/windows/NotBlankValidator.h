#pragma once
#include "manager/windows/Validator.h"

class IValidationMessageHandler;

// The text, without white space at its ends, must not be empty.
class NotBlankValidator : public Validator {
public:
    NotBlankValidator(int control, IValidationMessageHandler* handler, std::wstring message);
    bool Validate(QWidget* window) override;

private:
    IValidationMessageHandler* handler_;
    std::wstring message_;
};
