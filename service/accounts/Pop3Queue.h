/*
 * A POP3 account queue that stores its settings as a "pop3queue" XML element and runs sessions
 * through Pop3. A deletion enters the pending list when its action runs (NoteDeletion), and
 * FinishMessage then sends DELE. EndSession repeats leftover deletions, puts the list on disk and
 * marks database records deleted only once the server confirms QUIT.
 */
#pragma once
#include "service/accounts/AccountQueue.h"

class MailQueue;

// A POP3 account; always checks "INBOX".
class Pop3Queue : public AccountQueue {
public:
    Pop3Queue() = default;
    // The modern form of a legacy account: shares its actions and rules.
    explicit Pop3Queue(const MailQueue& legacy);

    void EndElement(const std::wstring& name, XMLReader& reader) override;
    void Write(XMLStream& stream) const override;
    std::shared_ptr<IObject> Create() const override;
    std::wstring GetName(bool) const override { return L"POP3"; }
    int GetIconId() const override { return 147; }
    std::wstring GetDescription() const override { return L"POP3 email queue"; }

protected:
    std::shared_ptr<MailProtocol> NewSession() const override;
    std::wstring MailboxToCheck() const override { return L"INBOX"; }
    void NoteDeletion(const std::wstring& uid, const std::wstring& accountKey) const override;
    void ForgetDeletion(const std::wstring& uid, const std::wstring& accountKey) const override;
    void FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase& database,
                       const std::wstring& uid, const std::wstring& accountKey) const override;
    // Resets the caller's session pointer before ending the conversation; if the end is not
    // confirmed, the pending list stays as it is for the next check.
    void EndSession(std::shared_ptr<MailProtocol>& session, PrintedMessageDatabase& database,
                    const std::wstring& accountKey) const override;
};
