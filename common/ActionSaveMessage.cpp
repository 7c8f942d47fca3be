#include "common/ActionSaveMessage.h"

#include "common/ActionEditors.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

void SaveMessage::StartElement(const std::wstring&, XMLReader&) {}

void SaveMessage::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"savemessage") {
        reader.Pop();
    } else if (name == L"path") {
        settings_.path = reader.Value();
    }
}

void SaveMessage::Write(XMLStream& stream) const {
    stream.OpenElement(L"savemessage");
    stream.WriteElement(L"path", settings_.path);
    stream.CloseElement();
}

std::shared_ptr<IObject> SaveMessage::Create() const { return std::make_shared<SaveMessage>(settings_); }

std::shared_ptr<IAction> SaveMessage::Clone() const { return std::make_shared<SaveMessage>(settings_); }

std::wstring SaveMessage::GetName(bool detailed) const {
    return detailed ? L"Save Message (" + settings_.path + L")" : L"Save Message";
}

bool SaveMessage::Edit(EditParent* parent, const ActionEditContext* context) {
    return ActionEditors::Edit(*this, parent, context);
}
