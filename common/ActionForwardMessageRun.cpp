/*
 * Running a forward action ends in ThrowRunNotBuilt, which never returns.
 */
#include "common/ActionRunNotBuilt.h"
#include "common/ActionForwardMessage.h"

void ForwardMessage::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
