/*
 * Runs an IMAP account check on the progress thread: after an optional cancellable delay it
 * connects, logs in and lists the mailboxes, recording success or a message with a detail. Run
 * turns any escaping exception into the generic connection error, marks a cancelled check as
 * failed, disconnects and posts the end. Cancel may come from any thread; it shares the cancelled
 * flag with the delay wait under one mutex.
 */
#include "manager/IMAPThread.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/mail/MailError.h"
#include "service/mail/MailExceptions.h"

#include <exception>
#include <utility>

namespace {

const wchar_t kConnectError[] = L"Error connecting to the server.";
const wchar_t kLoginError[] = L"Unable to authenticate user, check the account name and password.";

}  // namespace

IMAPThread::IMAPThread(const AccountDetails& account, bool delay) : account_(account), delay_(delay) {}

IMAPThread::~IMAPThread() {
    Cancel();
    Join();
}

std::uint32_t IMAPThread::Run() {
    try {
        Check();
    } catch (const Exception& e) {
        SetError(kConnectError, e.GetMessage());
    } catch (const std::exception& e) {
        SetError(kConnectError, ToWide(e.what(), CP_UTF8));
    } catch (...) {
        SetError(kConnectError, L"An unknown exception has occured");
    }
    // A cancelled check counts as failed even when Check got through, so the caller never uses its
    // result.
    if (IsCancelled()) SetSuccess(false);
    // The connection ends here rather than with the object, so the window thread never waits on
    // the server's answer to LOGOUT.
    try {
        session_.Disconnect();
    } catch (...) {
        // The check's outcome is known; a failing goodbye changes nothing.
    }
    PostEnd();
    return 0;
}

void IMAPThread::Check() {
    if (delay_ && !WaitOutDelay()) return;
    try {
        session_.Connect(account_.server, account_.secure);
    } catch (const ImapException& e) {
        // A host not found or a refused connection gets advice of its own with no detail; any
        // other error shows the library's text as the detail.
        switch (e.GetCode()) {
        case platform::mail::kErrorHostNotFound:
            SetError(L"Unable to connect to the server, check the server name.", {});
            break;
        case platform::mail::kErrorConnectionRefused:
            SetError(account_.secure ? L"Unable to connect to the server, check the server supports secure IMAP."
                                     : L"Unable to connect to the server, check the server supports unsecured IMAP.",
                     {});
            break;
        default: SetError(kConnectError, e.GetMessage()); break;
        }
        return;
    }
    // A cancel that came while connecting stops the check before the password is sent.
    if (IsCancelled()) return;
    try {
        session_.Login(account_.account, account_.password);
        mailboxes_ = session_.ListMailboxes();
    } catch (const ImapException& e) {
        SetError(kLoginError, e.GetMessage());
        return;
    }
    SetSuccess(true);
}

void IMAPThread::Cancel() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The flag is set under the lock and the notification follows its release, so a waiting
        // delay wakes and sees it.
        cancelled_ = true;
    }
    cancelledChanged_.notify_all();
    session_.Cancel();
}

bool IMAPThread::WaitOutDelay() {
    std::unique_lock<std::mutex> hold(lock_);
    // wait_for with a predicate returns true as soon as cancelled_ is set and false after
    // kStartDelay; negated, a full wait gives true.
    return !cancelledChanged_.wait_for(hold, kStartDelay, [this] { return cancelled_; });
}

bool IMAPThread::IsCancelled() {
    std::lock_guard<std::mutex> hold(lock_);
    return cancelled_;
}

void IMAPThread::SetError(std::wstring message, std::wstring detail) {
    SetSuccess(false);
    message_ = std::move(message);
    detail_ = std::move(detail);
}
