/*
 * Running an attachment-print action ends in ThrowRunNotBuilt, which never returns.
 */
#include "common/ActionPrintAttachments.h"
#include "common/ActionRunNotBuilt.h"

void PrintAttachments::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ThrowRunNotBuilt(*this); }
