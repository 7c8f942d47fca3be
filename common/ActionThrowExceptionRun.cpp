#include "common/ActionRunNotBuilt.h"
#include "common/ActionThrowException.h"

void ThrowException::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
