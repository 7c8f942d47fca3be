#pragma once
#include "service/accounts/AccountQueue.h"

// The account element of older configurations, one kind for both protocols. It is only read:
// loading replaces it at once by a Pop3Queue or an IMAPQueue.
class MailQueue : public AccountQueue {
public:
    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool) const override { return L"Mail queue"; }
    int GetIconId() const override { return 0; }
    std::wstring GetDescription() const override { return L"POP3 and IMAP mail queue"; }
    void Tick(bool trace, Config& config) override;
    bool Process(bool trace, Config& config) override;
    bool RunWizard(EditParent* parent) override;

    // 0 is POP3, any other value IMAP.
    std::int32_t Protocol() const { return protocol_; }
    bool IsImap() const { return protocol_ != 0; }

protected:
    bool IsField(const std::wstring& name) const override;
    std::shared_ptr<MailProtocol> NewSession() const override;
    std::wstring MailboxToCheck() const override { return L"INBOX"; }
    void FinishMessage(MailProtocol&, Message&, int, PrintedMessageDatabase&, const std::wstring&,
                       const std::wstring&) const override {}

private:
    std::int32_t protocol_ = 0;
};
