#include "common/ActionRunNotBuilt.h"
#include "common/ActionMoveIMAPMessage.h"

void MoveIMAPMessage::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
