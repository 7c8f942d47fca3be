/*
 * Builds and runs the print body dialog: the printer group, a choice between all pages and the
 * first N pages, and a copies count. The radio choice is kept in pagesChoice_ and written to
 * settings_.printallpages only in EndDialog after OK. Pages and copies are bound directly to the
 * settings, and validators hold each to 1 through 999. The pages field is enabled only while
 * "First" is checked; it is updated at start and on each click of either button.
 */
#include "manager/PrintBodyDialog.h"

#include "manager/HelpTopics.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Commands.h"
#include "manager/windows/Controls.h"
#include "manager/windows/DataTransfer.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/NumberRangeValidator.h"
#include "manager/windows/RadiodataTransfer.h"
#include "manager/windows/TemplateBuilder.h"

namespace {

void RegisterPrintBodyDialogTemplate() {
    if (DialogTemplates::IsRegistered(PrintBodyDialog::kTemplate)) return;
    DialogTemplates::Register(PrintBodyDialog::kTemplate, [](TemplateBuilder& b) {
        b.Caption(L"Print Body");
        PrinterDialog::BuildPrinterGroup(b);
        auto pages = b.Group(L"Pages");
        pages.RadioButton(PrintBodyDialog::kAllPages, L"&All");
        auto first = pages.Row();
        first.RadioButton(PrintBodyDialog::kFirstPages, L"&First");
        first.Edit(PrintBodyDialog::kPages);
        first.Label(L"Pages");
        auto copies = b.Group(L"Copies");
        auto number = copies.Row();
        number.Label(L"&Number of copies:", PrintBodyDialog::kCopies);
        number.Edit(PrintBodyDialog::kCopies);
        // Each of these copies is a job of its own, which the printer settings' count repeats.
        copies.Label(L"Copies in Properties multiplies this number.");
        b.StandardButtons();
    });
}

}  // namespace

PrintBodyDialog::PrintBodyDialog(QWidget* owner, PrintBodySettings& settings)
    : PrinterDialog(kTemplate, owner, &settings.printername, settings.devmode),
      settings_(settings),
      pagesChoice_(settings.printallpages == 0 ? 0 : 1) {
    RegisterPrintBodyDialogTemplate();
    // The position in the vector is the value stored: kAllPages gives 0 and kFirstPages gives 1,
    // matching pagesChoice_.
    AddDataTransfer(std::make_shared<RadiodataTransfer>(&pagesChoice_, std::vector<int>{kAllPages, kFirstPages}));
    AddDataTransfer(MakeDataTransfer(&settings.pages, kPages));
    AddDataTransfer(MakeDataTransfer(&settings.copies, kCopies));
    AddValidator(std::make_shared<NumberRangeValidator>(kPages, this, L"First pages must be a number from 1 to 999", 1,
                                                        999));
    AddValidator(
        std::make_shared<NumberRangeValidator>(kCopies, this, L"Copies must be a number from 1 to 999", 1, 999));
}

bool PrintBodyDialog::OnInitDialog() {
    // The base call runs first because it transfers the bound values, including the radio check
    // that UpdatePages reads.
    const bool result = PrinterDialog::OnInitDialog();
    UpdatePages();
    return result;
}

void PrintBodyDialog::OnCommand(int id, int code) {
    // Clicks on the radio buttons stop here; every other command goes to PrinterDialog.
    if ((id == kAllPages || id == kFirstPages) && code == BN_CLICKED) {
        UpdatePages();
        return;
    }
    PrinterDialog::OnCommand(id, code);
}

void PrintBodyDialog::OnHelp() { OpenHelp(GetHwnd(), help::kPrintBody); }

void PrintBodyDialog::EndDialog(std::intptr_t result) {
    // A stored "first pages" value other than 1 means the same and is kept.
    if (result == IDOK && (pagesChoice_ == 0 || settings_.printallpages == 0)) settings_.printallpages = pagesChoice_;
    PrinterDialog::EndDialog(result);
}

// Reads the check box directly, since pagesChoice_ changes only when the data transfer runs.
void PrintBodyDialog::UpdatePages() { GetDlgItem(kPages)->setEnabled(!IsChecked(GetDlgItem(kAllPages))); }

bool EditPrintBody(PrintBody& action, QWidget* owner) { return EditPrintAction<PrintBodyDialog>(action, owner); }
