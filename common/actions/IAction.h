#pragma once
#include "common/IObject.h"

#include <memory>
#include <string>
#include <vector>

class Message;
class MailProtocol;
class Config;

// The window over which an action's editor opens. The manager derives its own type from it; the
// model never looks inside, so it links no user interface.
class EditParent {
public:
    virtual ~EditParent() = default;
};

// What the IMAP account wizard hands the editors: the mailboxes of the account. Only the move
// action's editor uses it; none is passed for a POP3 account.
struct ActionEditContext {
    std::vector<std::wstring> mailboxes;
};

// One step of an account's action list.
class IAction : public IObject {
public:
    // Performs the action on the message that the open connection fetched; reports every failure
    // by throwing.
    virtual void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol,
                     Config& config) = 0;

    // Edits the settings through the editor that the manager registered for the kind (see
    // ActionEditors); true when the user accepted. The default does nothing and accepts.
    virtual bool Edit(EditParent* parent, const ActionEditContext* context);

    // An exact, independent copy for editing: every field, nested lists with all their children.
    // Unlike IObject::Create (a new action made from a prototype), nothing is reset or dropped.
    virtual std::shared_ptr<IAction> Clone() const = 0;
};
