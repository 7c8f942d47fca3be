#include "common/ActionDeleteMessage.h"
#include "common/ActionRunNotBuilt.h"

void DeleteMessage::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
