#include "common/ActionSound.h"

#include "common/ActionEditors.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

void Sound::StartElement(const std::wstring&, XMLReader&) {}

void Sound::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"playsound") {
        reader.Pop();
    } else if (name == L"path") {
        settings_.path = reader.Value();
    }
}

void Sound::Write(XMLStream& stream) const {
    stream.OpenElement(L"playsound");
    stream.WriteElement(L"path", settings_.path);
    stream.CloseElement();
}

std::shared_ptr<IObject> Sound::Create() const { return std::make_shared<Sound>(settings_); }

std::shared_ptr<IAction> Sound::Clone() const { return std::make_shared<Sound>(settings_); }

std::wstring Sound::GetName(bool detailed) const {
    if (!detailed) return L"Play Sound";
    // Paths written on either system: the file name follows the last separator of either kind.
    const auto separator = settings_.path.find_last_of(L"\\/");
    const std::wstring file = separator == std::wstring::npos ? settings_.path : settings_.path.substr(separator + 1);
    return L"Play Sound (" + file + L")";
}

bool Sound::Edit(EditParent* parent, const ActionEditContext* context) {
    return ActionEditors::Edit(*this, parent, context);
}
