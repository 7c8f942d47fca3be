#pragma once
#include "common/IAction.h"
#include "common/PrinterDevMode.h"

#include <cstdint>
#include <string>
#include <utility>

// Prints the message body through the HTML print template.
class PrintBody : public IAction {
public:
    struct Settings {
        std::wstring printername;
        PrinterDevMode devmode;        // empty: the printer's own defaults
        std::int32_t pages = 999;      // the last page when not every page is printed
        std::int32_t copies = 1;
        std::wstring templatename;     // kept and stored; the print uses "template.txt"
        std::int32_t printallpages = 0;  // 0: every page; otherwise up to page `pages`
    };

    // On the system's default printer.
    PrintBody();
    explicit PrintBody(Settings settings) : settings_(std::move(settings)) {}

    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool detailed) const override;
    int GetIconId() const override { return 126; }
    std::wstring GetDescription() const override { return L"Print the content of the message"; }
    bool IsEditable() const override { return true; }
    void Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) override;
    bool Edit(EditParent* parent, const ActionEditContext* context) override;
    std::shared_ptr<IAction> Clone() const override;

    void SetPrinterName(const wchar_t* name) { settings_.printername = name ? name : L""; }
    std::wstring GetPrinterName() const { return settings_.printername; }

    Settings& Fields() { return settings_; }
    const Settings& Fields() const { return settings_; }

private:
    Settings settings_;
};
