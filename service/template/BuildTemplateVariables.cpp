#include "service/template/BuildTemplateVariables.h"

#include "base/Exception.h"
#include "common/Log.h"
#include "common/SerialNumber.h"
#include "base/Strings.h"
#include "service/mail/DateTime.h"
#include "service/mail/Message.h"

#include <exception>

namespace {

void SetDate(TemplateVariables& variables, Message& message) {
    const std::wstring text = ToWide(message.GetPartHeader("Date"));
    if (text.empty()) return;
    std::wstring fault;
    try {
        DateHeaderReader reader(text);
        variables.Set(L"date", TemplateValue(ParseEmailDate(reader)));
        return;
    } catch (const Exception& e) {
        fault = e.GetMessage();
    } catch (const std::exception&) {
        fault = L"Error parsing email date";
    }
    if (message.FirstDateFault()) Log::Instance().SendMsg(L"Date header not read, \"date\" left empty: " + text + L": " + fault);
}

}  // namespace

TemplateVariables BuildTemplateVariables(Message& message) {
    TemplateVariables variables;
    variables.Set(L"serial", TemplateValue(GetSerialNumberText()));
    variables.Set(L"subject", TemplateValue(ToWide(message.GetPartHeader("Subject"))));
    variables.Set(L"from", TemplateValue(message.GetFrom()));
    variables.Set(L"to", TemplateValue(ToWide(message.GetPartHeader("To"))));
    // Decoded and widened only when a template names it: a save path or a program's parameters
    // seldom do, and a large message's text would cost several times the message.
    variables.SetDeferred(L"body", [&message] { return TemplateValue(message.GetReplyText()); });
    SetDate(variables, message);
    variables.Set(L"now", TemplateValue(GetCurrentEmailDate()));
    return variables;
}
