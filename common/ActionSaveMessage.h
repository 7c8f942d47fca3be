/*
 * Declares the SaveMessage action, whose settings hold one template path. It reads and writes that
 * path through the IEventHandler calls, and it names, edits and clones itself through IAction.
 * Fields gives editors direct access to the settings.
 */
#pragma once
#include "common/IAction.h"

#include <cstdint>
#include <string>
#include <utility>

// Saves the whole message to a file whose path is a template text.
class SaveMessage : public IAction {
public:
    struct Settings {
        // A default-constructed action starts with this path, so GetName's detailed form then
        // shows it in full.
        std::wstring path = L"C:\\email\\? Serial ?.eml";  // the file to write, a template text
    };

    SaveMessage() = default;
    // Takes the settings by value and moves them in, so a caller passing a temporary causes no
    // copy.
    explicit SaveMessage(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 141; }
    std::wstring GetDescription() const override { return L"Save the message to a .eml file"; }
    bool IsEditable() const override { return true; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    // Returns a reference into the action, so changes made through it reach what is written and
    // what GetName shows.
    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

private:
    Settings settings_;
};
