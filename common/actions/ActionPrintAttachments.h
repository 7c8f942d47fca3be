#pragma once
#include "common/actions/ActionKind.h"
#include "common/actions/ActionPrinter.h"
#include "common/PrinterDevMode.h"

#include <optional>
#include <string>
#include <utility>

// What a PrintAttachments action stores, each field in the element of its name.
struct PrintAttachmentsSettings {
    std::wstring printername;
    PrinterDevMode devmode;  // empty: the printer's own defaults
};

// Prints the message's attachments by their file type.
class PrintAttachments : public ActionKind<PrintAttachments, PrintAttachmentsSettings> {
public:
    static const ActionTable<Settings> kTable;

    // On the system's default printer.
    PrintAttachments();
    explicit PrintAttachments(Settings settings) : ActionKind(std::move(settings)) {}
    // For reading a stored action (see StoredPrinter).
    struct Stored {};
    explicit PrintAttachments(Stored) : stored_(StoredPrinter()) {}

    void EndElement(const std::wstring& name, XMLReader& reader) override {
        if (stored_) stored_->Ending(name, kTable.element, settings_.printername);
        ActionKind::EndElement(name, reader);
    }

    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 127; }
    std::wstring GetDescription() const override { return L"Print all the message attachments"; }
    // The work of Run, registered with ActionRunners by the programs that run actions.
    void Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config);

    void SetPrinterName(const wchar_t* name) { settings_.printername = name ? name : L""; }
    std::wstring GetPrinterName() const { return settings_.printername; }

private:
    std::optional<StoredPrinter> stored_;
};
