/*
 * Reads, writes, copies and runs the delete action. While reading, "confirm" is counted as known,
 * and any other child is kept and written back in its place. Reading a "confirm" end element
 * clears askOnAdd_, so Edit no longer asks.
 */
#include "common/actions/ActionDeleteMessage.h"

#include "common/actions/ActionEditors.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/mail/Message.h"

void DeleteMessage::StartElement(const std::wstring& name, XMLReader& reader) {
    // Known advances the child count that places kept children. Keep records an unknown child so
    // Write can emit it again.
    if (name == L"confirm") kept_.Known();
    else kept_.Keep(name, reader);
}

void DeleteMessage::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"deletemessage") {
        // The action's own end element hands reading back to the element that pushed it.
        reader.Pop();
    } else if (name == L"confirm") {
        // A stored delete action was confirmed when it was added, whatever the leaf says.
        askOnAdd_ = false;
    }
}

void DeleteMessage::Write(XMLStream& stream) const {
    stream.OpenElement(L"deletemessage", &kept_);
    // Always written as "true", whatever value was read.
    stream.WriteElement(L"confirm", L"true");
    stream.CloseElement();
}

std::shared_ptr<IObject> DeleteMessage::Create() const { return std::make_shared<DeleteMessage>(); }

std::shared_ptr<IAction> DeleteMessage::Clone() const {
    auto copy = std::make_shared<DeleteMessage>();
    // The flag is copied, so a clone of an unconfirmed action still asks once.
    copy->askOnAdd_ = askOnAdd_;
    copy->kept_ = kept_;
    return copy;
}

std::wstring DeleteMessage::GetName(bool) const { return L"Delete Message"; }

bool DeleteMessage::Edit(EditParent* parent, const ActionEditContext* context) {
    // When the editor declines, askOnAdd_ stays true and the next Edit asks again.
    if (!askOnAdd_) return false;
    if (!ActionEditors::Edit(*this, parent, context)) return false;
    askOnAdd_ = false;
    return true;
}

// The account check deletes the message on the server after the list has run.
void DeleteMessage::Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) {
    // The message is only marked here; both marks are set before returning.
    message->MarkForDeletion();
    message->MarkRemoved();
}
