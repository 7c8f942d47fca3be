/*
 * Logs the move first, then moves the message by its index through the protocol; the message is
 * marked removed only if that call returns.
 */
#include "common/ActionMoveIMAPMessage.h"
#include "common/Log.h"
#include "service/MailProtocol.h"
#include "service/Message.h"

void MoveIMAPMessage::Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config&) {
    Log::Instance().SendMsg(L"Moved message to: " + settings_.mailbox);
    protocol->MoveMessage(static_cast<std::int32_t>(message->GetIndex()), settings_.mailbox);
    message->MarkRemoved();
}
