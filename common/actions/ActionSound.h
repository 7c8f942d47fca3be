#pragma once
#include "common/actions/ActionKind.h"

#include <string>

// What a Sound action stores, each field in the element of its name.
struct SoundSettings {
    std::wstring path;  // the sound file
};

// Plays a sound file.
class Sound : public ActionKind<Sound, SoundSettings> {
public:
    static const ActionTable<Settings> kTable;

    using ActionKind::ActionKind;

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 121; }
    std::wstring GetDescription() const override { return L"Play a sound file"; }
    // The work of Run, registered with ActionRunners by the programs that run actions.
    void Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config);
};
