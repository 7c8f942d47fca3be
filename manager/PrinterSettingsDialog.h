#pragma once
#include "common/PrinterDevMode.h"
#include "manager/windows/Dialog.h"
#include "platform/print/PrinterSettingsChoices.h"

#include <string>

// The settings of one printer that a print action stores: paper size, source and orientation,
// two-sided printing, colour and copies, each offering only what the printer supports. It starts
// from the stored settings (a value the printer lacks shows its default instead); OK replaces them
// with the choices that differ from the printer's defaults, Cancel leaves them alone.
class PrinterSettingsDialog : public Dialog {
public:
    static constexpr int kTemplate = 300;
    static constexpr int kMedia = 1101;
    static constexpr int kSides = 1102;
    static constexpr int kColorMode = 1103;
    static constexpr int kOrientation = 1104;
    static constexpr int kMediaSource = 1105;
    static constexpr int kCopies = 1106;

    PrinterSettingsDialog(QWidget* owner, const std::wstring& printer, platform::print::PrinterSettingsChoices choices,
                          PrinterDevMode& settings);

    bool OnInitDialog() override;
    void OnOK() override;

    // The list of the option at `position` of the choices (media, sides, ...).
    static int ListOf(std::size_t position);

private:
    platform::print::PrinterSettingsChoices choices_;
    PrinterDevMode& settings_;
};

// Shows the settings of `printer` over `parent` and, after OK, replaces `settings` with them; true
// after OK. An unknown printer or a print server that does not answer throws Exception (source
// printproperties, line 32) before anything shows.
bool EditPrinterProperties(PrinterDevMode& settings, QWidget* parent, const std::wstring& printer);
