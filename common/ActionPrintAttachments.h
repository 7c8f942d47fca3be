/*
 * Declares the attachment-print action: a printer name and a device mode, kept in Settings, stored
 * as XML and shared with editors through Fields. A new action starts on the default printer, while
 * one built from Settings takes them as given.
 */
#pragma once
#include "common/IAction.h"
#include "common/PrinterDevMode.h"

#include <string>
#include <utility>

// Prints the message's attachments by their file type.
class PrintAttachments : public IAction {
public:
    struct Settings {
        // Empty when the system had no default printer at construction, or after SetPrinterName is
        // given a null pointer.
        std::wstring printername;
        PrinterDevMode devmode;  // empty: the printer's own defaults
    };

    // On the system's default printer.
    PrintAttachments();
    explicit PrintAttachments(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 127; }
    std::wstring GetDescription() const override { return L"Print all the message attachments"; }
    bool IsEditable() const override { return true; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    // A null pointer becomes an empty name instead of being read.
    void SetPrinterName(const wchar_t* name) { settings_.printername = name ? name : L""; }
    std::wstring GetPrinterName() const { return settings_.printername; }

    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

private:
    Settings settings_;
};
