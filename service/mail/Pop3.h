#pragma once
#include "platform/mail/Pop3Client.h"
#include "service/mail/MailProtocol.h"
#include "service/mail/UidMemo.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::mail {
class TraceFile;
}

// A POP3 session. POP3 has only the inbox: selecting does nothing, and moving is not possible.
class Pop3 : public MailProtocol {
public:
    Pop3();
    ~Pop3() override;

    void Login(const std::wstring& account, const std::wstring& password) override;
    // Secure: STLS on port 110, and when that fails once more with TLS from the first byte on 995.
    // Never in clear when secure.
    void Connect(const std::wstring& server, bool secure) override;
    void Disconnect() override;
    void SelectMailbox(const std::wstring& mailbox) override;
    void UnselectMailbox() override;
    std::int32_t GetMessageCount() override;
    std::shared_ptr<Message> GetMessage(std::int32_t number) override;
    void EnableTrace() override;
    void DisableTrace() override;
    void DeleteMessage(std::int32_t number) override;
    void MoveMessage(std::int32_t number, const std::wstring& mailbox) override;
    std::wstring GetMessageUid(std::int32_t number) override;
    std::int32_t FindFirstNew() override;
    void RememberPosition(std::int32_t number) override;

    // Ends the conversation; true only when the server confirmed it, so that the deletions of the
    // session have taken effect.
    bool EndConversation();
    // The numbers and identifiers (as GetMessageUid gives them) of the messages not deleted in
    // this session.
    std::vector<std::pair<std::int32_t, std::wstring>> MessageUids();
    // How many messages this session deleted.
    std::size_t DeletionCount() const { return deletions_; }

private:
    platform::mail::Pop3Client client_;
    std::shared_ptr<platform::mail::TraceFile> trace_;
    std::wstring server_;
    std::wstring account_;
    std::size_t deletions_ = 0;
    UidMemo lastUid_;
};
