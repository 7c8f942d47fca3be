#pragma once
#include <cstdint>
#include <memory>
#include <string>

class Message;

// One conversation with one mail server on behalf of one account: what the account check and
// the message actions use of a POP3 or IMAP session. Order of use: EnableTrace (when wanted),
// Connect, Login, SelectMailbox, then any of the message operations; destruction ends the
// conversation, and the deletions of the session take effect then.
class MailProtocol {
public:
    MailProtocol() = default;
    MailProtocol(const MailProtocol&) = delete;
    MailProtocol& operator=(const MailProtocol&) = delete;
    virtual ~MailProtocol() = default;

    virtual void Login(const std::wstring& account, const std::wstring& password) = 0;
    virtual void Connect(const std::wstring& server, bool secure) = 0;
    virtual void Disconnect() = 0;
    virtual void SelectMailbox(const std::wstring& mailbox) = 0;
    virtual void UnselectMailbox() = 0;
    virtual std::int32_t GetMessageCount() = 0;
    virtual std::shared_ptr<Message> GetMessage(std::int32_t number) = 0;
    virtual void EnableTrace() = 0;
    virtual void DisableTrace() = 0;
    virtual void DeleteMessage(std::int32_t number) = 0;
    virtual void MoveMessage(std::int32_t number, const std::wstring& mailbox) = 0;
    // The message's unique identifier. Asked again for the same message with no other request to
    // the server in between, it answers from the previous reply.
    virtual std::wstring GetMessageUid(std::int32_t number) = 0;
    // The number of the first message to examine: the remembered one when it is still there,
    // otherwise 1.
    virtual std::int32_t FindFirstNew() = 0;
    // Remembers message `number` (with its identifier) as the account's position.
    virtual void RememberPosition(std::int32_t number) = 0;
};
