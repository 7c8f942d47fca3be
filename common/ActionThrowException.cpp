/*
 * Persists the ThrowException action as one empty throwexception element with no settings, so
 * Create and Clone each just make a fresh object.
 */
#include "common/ActionThrowException.h"

#include "common/XMLReader.h"
#include "common/XMLStream.h"

// No child elements carry settings, so start tags are ignored.
void ThrowException::StartElement(const std::wstring&, XMLReader&) {}

void ThrowException::EndElement(const std::wstring& name, XMLReader& reader) {
    // Pops only at its own end tag; end tags of other names are ignored.
    if (name == L"throwexception") reader.Pop();
}

void ThrowException::Write(XMLStream& stream) const { stream.WriteElement(L"throwexception", L""); }

std::shared_ptr<IObject> ThrowException::Create() const { return std::make_shared<ThrowException>(); }

std::shared_ptr<IAction> ThrowException::Clone() const { return std::make_shared<ThrowException>(); }

std::wstring ThrowException::GetName(bool) const { return L"Throw Exception"; }
