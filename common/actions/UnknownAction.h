#pragma once
#include "common/actions/IAction.h"
#include "common/KeptElements.h"

#include <string>

// An action of a kind this version does not know (written by a newer version, or by hand). It is
// kept as it was read and written back unchanged in its place, so that it survives edits of the
// other actions. It cannot be edited, only moved or deleted, and is never run: each message it
// would have acted on logs that it was skipped.
class UnknownAction : public IAction {
public:
    // The element has just been opened by `tag` (its text between the brackets); the reader's
    // next tags are recorded until it ends.
    UnknownAction(const std::wstring& tag, XMLReader& reader);
    // An action of kind `kind` whose element is the one kept in `element`.
    UnknownAction(std::wstring kind, KeptElements element);

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    // "Unknown action <element>: kept, not run", detailed or not.
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 153; }
    std::wstring GetDescription() const override { return L"An action of a kind this version does not know"; }
    bool IsEditable() const override { return false; }
    // Logs that the action was skipped.
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    // Nothing to edit: never accepts.
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    // The element's name.
    const std::wstring& GetKind() const { return kind_; }

private:
    std::wstring kind_;
    KeptElements element_;
};
