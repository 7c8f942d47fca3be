#include "common/ActionDeleteMessage.h"
#include "service/Message.h"

// The account check deletes the message on the server after the list has run.
void DeleteMessage::Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) {
    message->MarkForDeletion();
    message->MarkRemoved();
}
