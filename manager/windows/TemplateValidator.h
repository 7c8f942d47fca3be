#pragma once
#include "manager/windows/Validator.h"

class IValidationMessageHandler;

// The text, without white space at its ends, must compile as a template; a failure shows the
// template compiler's own message.
class TemplateValidator : public Validator {
public:
    TemplateValidator(int control, IValidationMessageHandler* handler);
    bool Validate(QWidget* window) override;

private:
    IValidationMessageHandler* handler_;
};
