/*
 * Reads and writes the move action's target folder as XML, copies the action for Create and Clone,
 * names it, and opens its editor.
 */
#include "common/ActionMoveIMAPMessage.h"

#include "common/ActionEditors.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

void MoveIMAPMessage::StartElement(const std::wstring&, XMLReader&) {}

// Only the mailbox element is read; any other name is skipped, and the closing movemessage tag
// pops the reader.
void MoveIMAPMessage::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"movemessage") {
        reader.Pop();
    } else if (name == L"mailbox") {
        settings_.mailbox = reader.Value();
    }
}

void MoveIMAPMessage::Write(XMLStream& stream) const {
    stream.OpenElement(L"movemessage");
    stream.WriteElement(L"mailbox", settings_.mailbox);
    stream.CloseElement();
}

std::shared_ptr<IObject> MoveIMAPMessage::Create() const { return std::make_shared<MoveIMAPMessage>(settings_); }

std::shared_ptr<IAction> MoveIMAPMessage::Clone() const { return std::make_shared<MoveIMAPMessage>(settings_); }

// The default settings give the detailed name "Move Message to INBOX".
std::wstring MoveIMAPMessage::GetName(bool detailed) const {
    return detailed ? L"Move Message to " + settings_.mailbox : L"Move Message";
}

bool MoveIMAPMessage::Edit(EditParent* parent, const ActionEditContext* context) {
    return ActionEditors::Edit(*this, parent, context);
}
