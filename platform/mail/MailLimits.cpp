/*
 * Picks the POP3 and IMAP session time-outs; one shared override, set by
 * SetSessionTimeoutForTesting, replaces both fixed values while it is above zero.
 */
#include "platform/mail/MailLimits.h"

#include <atomic>

namespace platform::mail {

namespace {
// A plain count, so it can be atomic; zero or below means no override.
std::atomic<std::chrono::seconds::rep> timeoutForTesting{0};
}  // namespace

std::chrono::seconds Pop3SessionTimeout() {
    const auto shortened = timeoutForTesting.load();
    return shortened > 0 ? std::chrono::seconds(shortened) : kPop3Timeout;
}

std::chrono::seconds ImapSessionTimeout() {
    const auto shortened = timeoutForTesting.load();
    return shortened > 0 ? std::chrono::seconds(shortened) : kImapTimeout;
}

void SetSessionTimeoutForTesting(std::chrono::seconds timeout) { timeoutForTesting = timeout.count(); }

}  // namespace platform::mail
