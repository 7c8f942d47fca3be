#pragma once
#include "common/PrinterDevMode.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Dialog.h"

#include <string>
#include <utility>

class TemplateBuilder;

// What the two print action dialogs share: the printer list, bound to the action's printer name,
// and "Properties", which edits the dialog's own copy of the printer settings. The caller takes
// the settings back only after OK.
class PrinterDialog : public Dialog {
public:
    static constexpr int kPrinterList = 1015;
    static constexpr int kProperties = 1003;

    // `printerName` is bound to the list; `devMode` is copied.
    PrinterDialog(int resourceId, QWidget* owner, std::wstring* printerName, const PrinterDevMode& devMode);

    const PrinterDevMode& GetDevMode() const { return devMode_; }

    // The group both templates start with: the printer list and "Properties".
    static void BuildPrinterGroup(TemplateBuilder& builder);

    // Fills the printer list, then the bound values. A stored printer the list lacks (removed,
    // renamed, or the print server not reachable) is added, marked unavailable, so that OK keeps
    // it unless the user picks another one.
    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    std::wstring* printerName_;
    PrinterDevMode devMode_;
};

// Edits a print action through its dialog on a copy of its settings; the action takes them, with
// the printer settings, only after OK. True after OK.
template <class PrintDialog, class Action>
bool EditPrintAction(Action& action, QWidget* owner) {
    auto settings = action.Fields();
    PrintDialog dialog(owner, settings);
    if (dialog.DoModal() != IDOK) return false;
    settings.devmode = dialog.GetDevMode();
    action.Fields() = std::move(settings);
    return true;
}
