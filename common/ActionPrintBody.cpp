/*
 * Reads and writes the body-print action's settings as XML, copies the action for Create and
 * Clone, names it, and opens its editor. A new action starts on the system's default printer,
 * while copies keep the printer already chosen.
 */
#include "common/ActionPrintBody.h"

#include "common/ActionEditors.h"
#include "common/ActionPrinter.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"

PrintBody::PrintBody() { settings_.printername = GetDefaultPrinterName(); }

void PrintBody::StartElement(const std::wstring&, XMLReader&) {}

// Names are matched at closing tags, so the stored order does not matter; unknown names are
// skipped, and missing ones keep their defaults, such as one copy and page 999.
void PrintBody::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"printbody") {
        reader.Pop();
    } else if (name == L"printername") {
        settings_.printername = reader.Value();
    } else if (name == L"templatename") {
        settings_.templatename = reader.Value();
    } else if (name == L"copies") {
        // IntValue turns the stored text into a number, and Write puts these three back with
        // WriteNumberElement, so they are read and written as numbers.
        settings_.copies = reader.IntValue();
    } else if (name == L"pages") {
        settings_.pages = reader.IntValue();
    } else if (name == L"printallpages") {
        settings_.printallpages = reader.IntValue();
    } else if (name == L"devmode") {
        settings_.devmode.ReadHex(reader.Value());
    }
}

void PrintBody::Write(XMLStream& stream) const {
    stream.OpenElement(L"printbody");
    stream.WriteElement(L"printername", settings_.printername);
    stream.WriteElement(L"templatename", settings_.templatename);
    stream.WriteNumberElement(L"copies", settings_.copies);
    stream.WriteNumberElement(L"pages", settings_.pages);
    stream.WriteNumberElement(L"printallpages", settings_.printallpages);
    stream.WriteElement(L"devmode", settings_.devmode.WriteHex());
    stream.CloseElement();
}

std::shared_ptr<IObject> PrintBody::Create() const { return std::make_shared<PrintBody>(settings_); }

std::shared_ptr<IAction> PrintBody::Clone() const { return std::make_shared<PrintBody>(settings_); }

// An empty printer name gives the detailed name "Print Body ()".
std::wstring PrintBody::GetName(bool detailed) const {
    return detailed ? L"Print Body (" + settings_.printername + L")" : L"Print Body";
}

bool PrintBody::Edit(EditParent* parent, const ActionEditContext* context) {
    return ActionEditors::Edit(*this, parent, context);
}
