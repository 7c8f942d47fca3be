#pragma once
#include "platform/mail/ImapClient.h"
#include "service/mail/MailProtocol.h"
#include "service/mail/UidMemo.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::mail {
class TraceFile;
}

// An IMAP session.
//
// Message identifiers: in INBOX (and with no mailbox selected) "<UID validity of INBOX>_<UID>";
// in any other mailbox "<8 hexadecimal digits naming the mailbox>.<UID validity of that
// mailbox>_<UID>", so that accounts on one login that watch different mailboxes never take each
// other's messages for handled. The text after the first "_" is always the bare UID.
class Imap : public MailProtocol {
public:
    Imap();
    ~Imap() override;

    void Login(const std::wstring& account, const std::wstring& password) override;
    // Secure: TLS from the first byte on port 993; otherwise in clear on 143.
    void Connect(const std::wstring& server, bool secure) override;
    void Disconnect() override;
    void SelectMailbox(const std::wstring& mailbox) override;
    // Closes the selected mailbox (CLOSE removes the messages flagged deleted). Never throws: a
    // failure is logged.
    void UnselectMailbox() override;
    std::int32_t GetMessageCount() override;
    std::shared_ptr<Message> GetMessage(std::int32_t number) override;
    void EnableTrace() override;
    void DisableTrace() override;
    // Flags the message deleted; it leaves the mailbox when the session ends.
    void DeleteMessage(std::int32_t number) override;
    // Moves the message at once where the server offers MOVE; otherwise copies it at once, then
    // flags it deleted.
    void MoveMessage(std::int32_t number, const std::wstring& mailbox) override;
    std::wstring GetMessageUid(std::int32_t number) override;
    std::int32_t FindFirstNew() override;
    void RememberPosition(std::int32_t number) override;

    // The UID validity of "INBOX" in decimal.
    std::wstring GetInboxUid();
    // The account's top-level mailboxes in the server's order; throws when there are none.
    std::vector<std::wstring> ListMailboxes();
    // Ends a request of this session that blocks on another thread, and every later one. Safe
    // from any thread while the session object exists.
    void Cancel();

private:
    std::wstring PositionKey() const;

    platform::mail::ImapClient client_;
    bool selected_ = false;
    std::shared_ptr<platform::mail::TraceFile> trace_;
    std::wstring server_;
    std::wstring account_;
    std::wstring mailbox_;
    UidMemo lastUid_;
};
