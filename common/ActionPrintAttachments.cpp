/*
 * Reads and writes the attachment-print action's printer name and device mode as XML, names the
 * action, and opens its editor. The default constructor asks the system for its default printer,
 * while Create and Clone copy the settings, so copies keep the chosen printer and query nothing.
 */
#include "common/ActionPrintAttachments.h"

#include "common/ActionEditors.h"
#include "common/ActionPrinter.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

PrintAttachments::PrintAttachments() { settings_.printername = GetDefaultPrinterName(); }

void PrintAttachments::StartElement(const std::wstring&, XMLReader&) {}

void PrintAttachments::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"printattachments") {
        reader.Pop();
    } else if (name == L"printername") {
        settings_.printername = reader.Value();
    } else if (name == L"devmode") {
        // The device mode is stored as hex text; ReadHex turns it back, and Write uses WriteHex on
        // the way out.
        settings_.devmode.ReadHex(reader.Value());
    }
}

void PrintAttachments::Write(XMLStream& stream) const {
    stream.OpenElement(L"printattachments");
    stream.WriteElement(L"printername", settings_.printername);
    stream.WriteElement(L"devmode", settings_.devmode.WriteHex());
    stream.CloseElement();
}

std::shared_ptr<IObject> PrintAttachments::Create() const { return std::make_shared<PrintAttachments>(settings_); }

std::shared_ptr<IAction> PrintAttachments::Clone() const { return std::make_shared<PrintAttachments>(settings_); }

std::wstring PrintAttachments::GetName(bool detailed) const {
    return detailed ? L"Print Attachments (" + settings_.printername + L")" : L"Print Attachments";
}

bool PrintAttachments::Edit(EditParent* parent, const ActionEditContext* context) {
    return ActionEditors::Edit(*this, parent, context);
}
