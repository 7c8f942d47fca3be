#pragma once
#include "manager/windows/Validator.h"

class IValidationMessageHandler;

// The text, without white space at its ends, must not name a file on another machine: neither a
// path that begins with two slashes or backslashes nor one on a network file system.
class NotNetworkPathValidator : public Validator {
public:
    NotNetworkPathValidator(int control, IValidationMessageHandler* handler);
    bool Validate(QWidget* window) override;

private:
    IValidationMessageHandler* handler_;
};
