/*
 * Gives RunProgram a Run that only hands the action to ThrowRunNotBuilt.
 */
#include "common/ActionRunNotBuilt.h"
#include "common/ActionRunProgram.h"

void RunProgram::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
