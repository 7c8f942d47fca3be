#include "common/actions/ActionForwardMessage.h"

#include "common/Log.h"
#include "service/template/BuildTemplateVariables.h"
#include "service/accounts/Config.h"
#include "service/mail/MimeBuilder.h"
#include "service/mail/SmtpClient.h"
#include "service/template/Template.h"

void ForwardMessage::Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config& config) {
    Log::Instance().SendMsg(L"Forwarding message");
    SmtpClient client;
    client.Connect(config.smtpServer, config.smtpAuthenticated, config.smtpSecure);
    if (config.smtpAuthenticated) client.Authenticate(config.smtpUserName, config.smtpPassword);

    const TemplateVariables variables = BuildTemplateVariables(*message);
    Template field(settings_.to);
    const std::wstring to = field.Evaluate(variables);
    field.Compile(settings_.from);
    const std::wstring from = field.Evaluate(variables);
    field.Compile(settings_.subject);
    const std::wstring subject = field.Evaluate(variables);
    field.Compile(settings_.body);
    const std::wstring body = field.Evaluate(variables);

    MimeBuilder outgoing;
    outgoing.Prepare();
    outgoing.SetHeader(L"To", to);
    outgoing.SetHeader(L"From", from);
    outgoing.SetHeader(L"Subject", subject);
    // Marks the message as sent by a program, so that an auto-responder at the far end does not
    // answer it and two of them cannot loop.
    outgoing.SetHeader(L"Auto-Submitted", L"auto-replied");
    outgoing.SetText(body);
    // A To that holds no address fails here, before anything is sent.
    client.Send(outgoing);
}
