#pragma once
#include "manager/windows/StringDataTransfer.h"

#include <string>

class QComboBox;

// A printer name bound to a printer list whose entries carry the name they stand for (see
// AddPrinterEntry): an entry may show more than the name, such as a mark that the printer is gone.
class PrinterNameTransfer : public StringDataTransfer {
public:
    PrinterNameTransfer(std::wstring* setting, int control)
        : StringDataTransfer(setting, control), setting_(setting), control_(control) {}

    // Selects the entry of the name (compared without case, as the print server does); with none,
    // the selection stays.
    void ToControl(QWidget* window) override;
    // The name of the selected entry, whole; empty with no selection.
    void FromControl(QWidget* window) override;

private:
    std::wstring* setting_;
    int control_;
};

// Adds an entry for the printer `name` showing `text` (the name itself when empty), in the list's
// order; the entry's position.
int AddPrinterEntry(QComboBox* list, const std::wstring& name, const std::wstring& text = {});
// The entry that stands for `name`, compared without case, or -1.
int FindPrinterEntry(const QComboBox* list, const std::wstring& name);
// The printer name of the selected entry; empty with no selection.
std::wstring SelectedPrinter(const QComboBox* list);
