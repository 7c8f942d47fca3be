#include "manager/windows/TemplateValidator.h"

#include "common/Exception.h"
#include "common/Strings.h"
#include "manager/windows/IValidationMessageHandler.h"
#include "service/Template.h"

TemplateValidator::TemplateValidator(int control, IValidationMessageHandler* handler)
    : Validator(control), handler_(handler) {}

bool TemplateValidator::Validate(QWidget* window) {
    const std::wstring text = Trim(ReadText(window));
    try {
        const Template compiled(text);
    } catch (const Exception& exception) {
        handler_->ShowMessage(exception.GetMessage());
        return false;
    }
    return true;
}
