/*
 * Stores one field, the target mailbox. Run logs the move, asks the protocol to move the message
 * by its index, then marks the message removed.
 */
#include "common/actions/ActionMoveIMAPMessage.h"

#include "common/Log.h"
#include "service/mail/MailProtocol.h"
#include "service/mail/Message.h"

namespace {
constexpr ActionField<MoveIMAPMessage::Settings> kMoveIMAPMessageFields[] = {
    {L"mailbox", &MoveIMAPMessage::Settings::mailbox},
};
}  // namespace

const ActionTable<MoveIMAPMessage::Settings> MoveIMAPMessage::kTable{L"movemessage", kMoveIMAPMessageFields};

std::wstring MoveIMAPMessage::GetName(bool detailed) const {
    return detailed ? L"Move Message to " + settings_.mailbox : L"Move Message";
}

void MoveIMAPMessage::Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config&) {
    Log::Instance().SendMsg(L"Moved message to: " + settings_.mailbox);
    protocol->MoveMessage(static_cast<std::int32_t>(message->GetIndex()), settings_.mailbox);
    // Reached only when MoveMessage returns; if it throws, the message is not marked removed.
    message->MarkRemoved();
}
