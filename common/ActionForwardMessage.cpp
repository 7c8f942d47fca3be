/*
 * Reads and writes the forward action's four template texts as XML, copies the action for Create
 * and Clone, names it, and opens its editor. EndElement picks values up by closing-tag name, so
 * the order Write uses does not bind the reader.
 */
#include "common/ActionForwardMessage.h"

#include "common/ActionEditors.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

void ForwardMessage::StartElement(const std::wstring&, XMLReader&) {}

// Unknown element names are skipped and leave their field as it was; the closing forward tag pops
// the reader.
void ForwardMessage::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"forward") {
        reader.Pop();
    } else if (name == L"to") {
        settings_.to = reader.Value();
    } else if (name == L"from") {
        settings_.from = reader.Value();
    } else if (name == L"body") {
        settings_.body = reader.Value();
    } else if (name == L"subject") {
        settings_.subject = reader.Value();
    }
}

void ForwardMessage::Write(XMLStream& stream) const {
    stream.OpenElement(L"forward");
    stream.WriteElement(L"to", settings_.to);
    stream.WriteElement(L"from", settings_.from);
    stream.WriteElement(L"body", settings_.body);
    stream.WriteElement(L"subject", settings_.subject);
    stream.CloseElement();
}

std::shared_ptr<IObject> ForwardMessage::Create() const { return std::make_shared<ForwardMessage>(settings_); }

std::shared_ptr<IAction> ForwardMessage::Clone() const { return std::make_shared<ForwardMessage>(settings_); }

// With the default settings the detailed name reads "Forward message to ? from ?", the raw
// template text rather than an address.
std::wstring ForwardMessage::GetName(bool detailed) const {
    return detailed ? L"Forward message to " + settings_.to : L"Forward message";
}

bool ForwardMessage::Edit(EditParent* parent, const ActionEditContext* context) {
    return ActionEditors::Edit(*this, parent, context);
}
