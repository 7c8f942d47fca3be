#pragma once
#include "common/actions/ActionPrintBody.h"
#include "manager/PrinterDialog.h"

#include <cstdint>

// The settings of a print body action: printer, all pages or the first ones, and copies. It edits
// the settings it is given; their printer settings come back through GetDevMode after OK.
class PrintBodyDialog : public PrinterDialog {
public:
    static constexpr int kTemplate = 122;
    static constexpr int kAllPages = 1016;
    static constexpr int kFirstPages = 1020;
    static constexpr int kPages = 1006;
    static constexpr int kCopies = 1018;

    PrintBodyDialog(QWidget* owner, PrintBodySettings& settings);

    bool OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnHelp() override;
    void EndDialog(std::intptr_t result) override;

private:
    void UpdatePages();

    PrintBodySettings& settings_;
    // The checked button: 0 "All", 1 "First". Any stored value but 0 prints the first pages.
    std::int32_t pagesChoice_;
};

// Edits a print body action; true after OK, when the action has taken the dialog's values.
bool EditPrintBody(PrintBody& action, QWidget* owner);
