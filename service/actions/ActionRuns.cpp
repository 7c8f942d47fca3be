// Registers the work of the action kinds and of the "print" command. Linked into a program or
// loaded as the module, it runs before main or at the load without anything naming it.
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionRunners.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "platform/sound/SoundPlayer.h"
#include "service/html/PrintWithDocument.h"
#include "service/html/HTMLParser.h"

namespace {

void PrintHtml(const std::wstring& html, const std::wstring& printer) {
    // The parser owns the tree: it lives until the job is done.
    HTMLParser parser;
    PrintWithDocument(*parser.Parse(html), printer.c_str(), nullptr, 999);
}

const bool kRegistered = ActionRunners::Register(&PrintBody::Perform) && ActionRunners::Register(&PrintAttachments::Perform) &&
                         ActionRunners::Register(&ForwardMessage::Perform) && ActionRunners::Register(&SaveMessage::Perform) &&
                         ActionRunners::Register(&RunProgram::Perform) && ActionRunners::Register(&Sound::Perform) &&
                         ActionRunners::RegisterHtmlPrinter(&PrintHtml) &&
                         ActionRunners::RegisterSoundStop([] { platform::sound::ProcessPlayer().Stop(); });
}  // namespace
