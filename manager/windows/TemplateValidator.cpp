/*
 * Checks a control's trimmed text by compiling it as a template and reports the compiler's message
 * through the handler on failure.
 */
#include "manager/windows/TemplateValidator.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "manager/windows/IValidationMessageHandler.h"
#include "service/template/Template.h"

TemplateValidator::TemplateValidator(int control, IValidationMessageHandler* handler)
    : Validator(control), handler_(handler) {}

bool TemplateValidator::Validate(QWidget* window) {
    const std::wstring text = Trim(ReadText(window));
    try {
        // The compiled template is only built to see whether it throws and is thrown away at once.
        const Template compiled(text);
    } catch (const Exception& exception) {
        handler_->ShowMessage(exception.GetMessage());
        return false;
    }
    return true;
}
