#pragma once
#include "manager/windows/Validator.h"

class IValidationMessageHandler;

// The file named by the text (taken as it stands) must open for reading.
class FileExistsValidator : public Validator {
public:
    FileExistsValidator(int control, IValidationMessageHandler* handler, std::wstring message);
    bool Validate(QWidget* window) override;

private:
    std::wstring message_;
    IValidationMessageHandler* handler_;
};
