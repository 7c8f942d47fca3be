/*
 * Running a body-print action ends in ThrowRunNotBuilt, which never returns.
 */
#include "common/ActionPrintBody.h"
#include "common/ActionRunNotBuilt.h"

void PrintBody::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
