/*
 * Passes when the control's trimmed text has any character left; otherwise it shows its message
 * through the handler and fails.
 */
#include "manager/windows/NotBlankValidator.h"

#include "base/Strings.h"
#include "manager/windows/IValidationMessageHandler.h"

#include <utility>

NotBlankValidator::NotBlankValidator(int control, IValidationMessageHandler* handler, std::wstring message)
    : Validator(control), handler_(handler), message_(std::move(message)) {}

bool NotBlankValidator::Validate(QWidget* window) {
    if (!Trim(ReadText(window)).empty()) return true;
    handler_->ShowMessage(message_);
    return false;
}
