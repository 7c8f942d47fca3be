/*
 * Keeps an element of an unknown kind as KeptElements records it, writes it back unchanged, and
 * only logs when run.
 */
#include "common/actions/UnknownAction.h"

#include "common/Log.h"
#include "common/XMLStream.h"

#include <utility>

// The kind is the tag's text up to the first blank or slash: "newkind attr="1"" and "newkind/"
// both give "newkind".
UnknownAction::UnknownAction(const std::wstring& tag, XMLReader& reader)
    : kind_(tag.substr(0, tag.find_first_of(L" \t\r\n/"))) {
    element_.Keep(tag, reader);
}

UnknownAction::UnknownAction(std::wstring kind, KeptElements element)
    : kind_(std::move(kind)), element_(std::move(element)) {}

// The element's own tags go to the recording, not here.
void UnknownAction::StartElement(const std::wstring&, XMLReader&) {}
void UnknownAction::EndElement(const std::wstring&, XMLReader&) {}

void UnknownAction::Write(XMLStream& stream) const { stream.WriteKeptElements(element_); }

// Create gives a copy, since the kept element is all this action is.
std::shared_ptr<IObject> UnknownAction::Create() const { return Clone(); }

std::shared_ptr<IAction> UnknownAction::Clone() const {
    return std::make_shared<UnknownAction>(kind_, element_);
}

std::wstring UnknownAction::GetName(bool) const { return L"Unknown action " + kind_ + L": kept, not run"; }

bool UnknownAction::Edit(EditParent*, const ActionEditContext*) { return false; }

// Logs the skip and returns without touching the message or the connection.
void UnknownAction::Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) {
    Log::Instance().SendMsg(GetName(true));
}
