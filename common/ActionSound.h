/*
 * Declares the Sound action, whose only setting is the path of a sound file. It persists that path
 * through the IEventHandler calls, names itself from it, and is run, edited and cloned through
 * IAction.
 */
#pragma once
#include "common/IAction.h"

#include <string>
#include <utility>

// Plays a sound file.
class Sound : public IAction {
public:
    struct Settings {
        // Empty by default; the detailed name is then "Play Sound ()", as no separator is found
        // and the whole empty path is used.
        std::wstring path;  // the sound file
    };

    Sound() = default;
    explicit Sound(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 121; }
    std::wstring GetDescription() const override { return L"Play a sound file"; }
    bool IsEditable() const override { return true; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    // A reference into the action, so changes through it reach what Run plays and what is written.
    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

private:
    Settings settings_;
};
