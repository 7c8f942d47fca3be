/*
 * Passes when the path made from the control's text opens for reading; otherwise it shows its
 * message through the handler and fails.
 */
#include "manager/windows/FileExistsValidator.h"

#include "common/Files.h"
#include "manager/windows/IValidationMessageHandler.h"
#include "platform/fs/PathChecks.h"

#include <utility>

FileExistsValidator::FileExistsValidator(int control, IValidationMessageHandler* handler, std::wstring message)
    : Validator(control), message_(std::move(message)), handler_(handler) {}

bool FileExistsValidator::Validate(QWidget* window) {
    if (platform::fs::CanOpenForReading(PathFromWide(ReadText(window)))) return true;
    handler_->ShowMessage(message_);
    return false;
}
