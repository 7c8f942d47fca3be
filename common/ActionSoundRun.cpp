/*
 * Gives Sound a Run that only hands the action to ThrowRunNotBuilt.
 */
#include "common/ActionRunNotBuilt.h"
#include "common/ActionSound.h"

void Sound::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
