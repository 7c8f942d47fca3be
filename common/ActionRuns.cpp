// Registers the work of the action kinds. Its library is linked whole into the programs that run
// actions, so this runs before main there without anything naming it.
#include "common/ActionForwardMessage.h"
#include "common/ActionPrintAttachments.h"
#include "common/ActionPrintBody.h"
#include "common/ActionRunProgram.h"
#include "common/ActionRunners.h"
#include "common/ActionSaveMessage.h"
#include "common/ActionSound.h"

namespace {
const bool kRegistered = ActionRunners::Register(&PrintBody::Perform) && ActionRunners::Register(&PrintAttachments::Perform) &&
                         ActionRunners::Register(&ForwardMessage::Perform) && ActionRunners::Register(&SaveMessage::Perform) &&
                         ActionRunners::Register(&RunProgram::Perform) && ActionRunners::Register(&Sound::Perform);
}  // namespace
