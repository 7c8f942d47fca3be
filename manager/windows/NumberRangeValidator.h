#pragma once
#include "manager/windows/Validator.h"

#include <cstdint>

class IValidationMessageHandler;

// The text, without white space at its ends, read as a whole number (anything else counts as 0),
// must lie in [from, to]. A disabled control passes whatever it holds.
class NumberRangeValidator : public Validator {
public:
    // Throws Exception "To > From" unless to > from.
    NumberRangeValidator(int control, IValidationMessageHandler* handler, std::wstring message, std::int32_t from,
                         std::int32_t to);
    bool Validate(QWidget* window) override;

private:
    IValidationMessageHandler* handler_;
    std::wstring message_;
    std::int32_t from_;
    std::int32_t to_;
};
