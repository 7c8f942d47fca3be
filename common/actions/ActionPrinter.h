#pragma once
#include <string>
#include <string_view>

// The system's default printer for new print actions; empty when there is none or the print
// server cannot be reached.
std::wstring GetDefaultPrinterName();

// The printer of a print action that is being read from a configuration. The print server is
// asked for its default only when the stored action names no printer, once its element has
// ended: a configuration of many print actions must load without waiting on a print server that
// does not answer.
class StoredPrinter {
public:
    // For each end tag that reaches the action, before the action reads it.
    void Ending(const std::wstring& name, std::wstring_view actionElement, std::wstring& printer) {
        if (!pending_) return;
        if (name == L"printername") {
            pending_ = false;
        } else if (name == actionElement) {
            pending_ = false;
            printer = GetDefaultPrinterName();
        }
    }

private:
    bool pending_ = true;
};
