#pragma once
#include "manager/windows/ProgressThread.h"
#include "service/accounts/AccountDetails.h"
#include "service/mail/Imap.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The check of an IMAP account behind the progress dialog: connect, log in, list the mailboxes.
// Whatever happens, the body ends by posting OK to the dialog; the results are read after it.
class IMAPThread : public ProgressThread {
public:
    // Gives the user a moment to cancel before anything goes over the network.
    static constexpr std::chrono::milliseconds kStartDelay{2000};

    IMAPThread(const AccountDetails& account, bool delay);
    ~IMAPThread() override;

    std::uint32_t Run() override;
    // Any thread: ends the start delay and the session's pending request at once; nothing more
    // goes to the server afterwards.
    void Cancel() override;

    // After the body has ended: on failure the texts to show (the detail may be empty), on
    // success the account's mailboxes in the server's order.
    const std::wstring& GetMessage() const { return message_; }
    const std::wstring& GetDetail() const { return detail_; }
    const std::vector<std::wstring>& GetMailboxes() const { return mailboxes_; }

private:
    // False when cancelled first.
    bool WaitOutDelay();
    bool IsCancelled();
    void Check();
    void SetError(std::wstring message, std::wstring detail);

    std::wstring detail_;
    std::wstring message_;
    std::vector<std::wstring> mailboxes_;
    AccountDetails account_;
    bool delay_;
    std::mutex lock_;
    std::condition_variable cancelledChanged_;
    bool cancelled_ = false;
    Imap session_;
};
