/*
 * Checks that a control's number lies in an inclusive range fixed at construction; disabled
 * controls are skipped.
 */
#include "manager/windows/NumberRangeValidator.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "manager/windows/IValidationMessageHandler.h"
#include "manager/windows/ParseInt32.h"

#include <QWidget>

#include <utility>

NumberRangeValidator::NumberRangeValidator(int control, IValidationMessageHandler* handler, std::wstring message,
                                           std::int32_t from, std::int32_t to)
    : Validator(control), handler_(handler), message_(std::move(message)), from_(from), to_(to) {
    // Equal bounds are refused too: from 5 and to 5 throws.
    if (!(to > from)) throw Exception(L"To > From", 158, L"validator");
}

bool NumberRangeValidator::Validate(QWidget* window) {
    if (!Control(window)->isEnabled()) return true;
    // Text that does not parse becomes 0, so it passes only when 0 is in the range; "abc" against
    // [1, 10] fails.
    const std::int32_t value = ParseInt32(Trim(ReadText(window))).value_or(0);
    if (from_ <= value && value <= to_) return true;
    handler_->ShowMessage(message_);
    return false;
}
