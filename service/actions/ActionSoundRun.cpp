#include "common/actions/ActionSound.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "platform/sound/SoundPlayer.h"

void Sound::Perform(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) {
    // The sound plays on while the next action runs; a later sound cuts this one off.
    const auto played = platform::sound::ProcessPlayer().Play(PathFromWide(settings_.path));
    if (!played) throw Exception(played.GetError().code, 879, L"actions");
}
