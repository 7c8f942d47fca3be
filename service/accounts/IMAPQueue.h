/*
 * Declares the IMAP account, which adds a mailbox name to the common account fields and supplies
 * the Imap session and the per-message finish that AccountQueue's check calls.
 */
#pragma once
#include "service/accounts/AccountQueue.h"

class MailQueue;

// An IMAP account that checks one chosen mailbox.
class IMAPQueue : public AccountQueue {
public:
    IMAPQueue() = default;
    // The modern form of a legacy account: shares its actions and rules, checks "INBOX".
    explicit IMAPQueue(const MailQueue& legacy);

    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool) const override { return L"IMAP"; }
    int GetIconId() const override { return 146; }
    std::wstring GetDescription() const override { return L"IMAP email queue"; }

    // The writable reference lets the wizard edit the mailbox in place.
    std::wstring& Mailbox() { return mailbox_; }
    const std::wstring& Mailbox() const { return mailbox_; }

protected:
    bool IsField(const std::wstring& name) const override;
    std::shared_ptr<MailProtocol> NewSession() const override;
    std::wstring MailboxToCheck() const override { return mailbox_; }
    void FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase& database,
                       const std::wstring& uid, const std::wstring& accountKey) const override;

private:
    // Stays "INBOX" when a loaded element carries no mailbox field, because EndElement sets it
    // only when that field appears.
    std::wstring mailbox_ = L"INBOX";
};
