#include "common/ActionRunProgram.h"

#include "common/ActionEditors.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

void RunProgram::StartElement(const std::wstring&, XMLReader&) {}

void RunProgram::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"runprogram") {
        reader.Pop();
    } else if (name == L"program") {
        settings_.program = reader.Value();
    } else if (name == L"parameters") {
        settings_.parameters = reader.Value();
    } else if (name == L"timeout") {
        settings_.timeout = reader.IntValue();
    }
}

void RunProgram::Write(XMLStream& stream) const {
    stream.OpenElement(L"runprogram");
    stream.WriteElement(L"program", settings_.program);
    stream.WriteElement(L"parameters", settings_.parameters);
    stream.WriteNumberElement(L"timeout", settings_.timeout);
    stream.CloseElement();
}

std::shared_ptr<IObject> RunProgram::Create() const { return std::make_shared<RunProgram>(settings_); }

std::shared_ptr<IAction> RunProgram::Clone() const { return std::make_shared<RunProgram>(settings_); }

std::wstring RunProgram::GetName(bool detailed) const {
    return detailed ? L"Run Program (" + settings_.program + L" " + settings_.parameters + L")" : L"Run Program";
}

bool RunProgram::Edit(EditParent* parent, const ActionEditContext* context) {
    return ActionEditors::Edit(*this, parent, context);
}
