/*
 * The base of the print dialogs. The constructor binds the printer name to the list, and
 * OnInitDialog fills the list before the base dialog transfers the bound values, so the stored
 * name can be selected. Properties edits devMode_, the dialog's own copy, for the printer selected
 * at that moment.
 */
#include "manager/PrinterDialog.h"

#include "manager/PrinterNameTransfer.h"
#include "manager/PrinterNames.h"
#include "manager/PrinterSettingsDialog.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/Commands.h"
#include "manager/windows/TemplateBuilder.h"

#include <QComboBox>

PrinterDialog::PrinterDialog(int resourceId, QWidget* owner, std::wstring* printerName, const PrinterDevMode& devMode)
    : Dialog(resourceId, owner), printerName_(printerName), devMode_(devMode) {
    // The name is bound through its pointer, so the caller's string changes when the transfer
    // reads the list back.
    AddDataTransfer(std::make_shared<PrinterNameTransfer>(printerName_, kPrinterList));
}

void PrinterDialog::BuildPrinterGroup(TemplateBuilder& builder) {
    auto printer = builder.Group(L"&Printer");
    auto name = printer.Row();
    name.Label(L"Name:", kPrinterList);
    name.DropDownList(kPrinterList, true);
    name.Button(kProperties, L"P&roperties");
}

bool PrinterDialog::OnInitDialog() {
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(kPrinterList));
    // Without the list the dialog still edits the rest; the box says why it is empty.
    Guarded([&] {
        for (const auto& name : GetPrinterNames()) AddPrinterEntry(list, name);
    }, GetHwnd());
    // The lookup ignores case: a stored "Office" matches an entry "office" and is not added again.
    // The added entry shows "Office (unavailable)" but carries the bare name, which is what the
    // selection yields.
    if (list && !printerName_->empty() && FindPrinterEntry(list, *printerName_) < 0) {
        AddPrinterEntry(list, *printerName_, *printerName_ + L" (unavailable)");
    }
    // The transfer runs last, so it selects among the complete list, including any entry just
    // added.
    return Dialog::OnInitDialog();
}

void PrinterDialog::OnCommand(int id, int code) {
    if (id != kProperties || code != BN_CLICKED) return;
    const auto* list = qobject_cast<QComboBox*>(GetDlgItem(kPrinterList));
    // Passes the printer selected now, not the stored name, so the settings offered belong to the
    // current choice.
    EditPrinterProperties(devMode_, GetHwnd(), list ? SelectedPrinter(list) : std::wstring());
}
