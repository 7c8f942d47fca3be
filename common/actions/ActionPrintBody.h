#pragma once
#include "common/actions/ActionKind.h"
#include "common/actions/ActionPrinter.h"
#include "common/PrinterDevMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// What a PrintBody action stores, each field in the element of its name.
struct PrintBodySettings {
    std::wstring printername;
    PrinterDevMode devmode;        // empty: the printer's own defaults
    std::int32_t pages = 999;      // the last page when not every page is printed
    std::int32_t copies = 1;
    std::wstring templatename;     // kept and stored; the print uses "template.txt"
    std::int32_t printallpages = 0;  // 0: every page; otherwise up to page `pages`
};

// Prints the message body through the HTML print template.
class PrintBody : public ActionKind<PrintBody, PrintBodySettings> {
public:
    static const ActionTable<Settings> kTable;

    // On the system's default printer.
    PrintBody();
    explicit PrintBody(Settings settings) : ActionKind(std::move(settings)) {}
    // For reading a stored action (see StoredPrinter).
    struct Stored {};
    explicit PrintBody(Stored) : stored_(StoredPrinter()) {}

    void EndElement(const std::wstring& name, XMLReader& reader) override {
        if (stored_) stored_->Ending(name, kTable.element, settings_.printername);
        ActionKind::EndElement(name, reader);
    }

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 126; }
    std::wstring GetDescription() const override { return L"Print the content of the message"; }
    // The work of Run, registered with ActionRunners by the programs that run actions.
    void Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config);

    void SetPrinterName(const wchar_t* name) { settings_.printername = name ? name : L""; }
    std::wstring GetPrinterName() const { return settings_.printername; }

private:
    std::optional<StoredPrinter> stored_;
};
