/*
 * Holds the last examined message of each account in one map, created on the first call to
 * Instance, and builds the keys that keep POP3 accounts, IMAP accounts and IMAP mailboxes apart.
 */
#include "service/mail/LastSeenPositions.h"

#include "base/Strings.h"

LastSeenPositions& LastSeenPositions::Instance() {
    static LastSeenPositions positions;
    return positions;
}

std::optional<SeenPosition> LastSeenPositions::Find(const std::wstring& key) const {
    auto found = positions_.find(key);
    if (found == positions_.end()) return std::nullopt;
    return found->second;
}

void LastSeenPositions::Set(const std::wstring& key, SeenPosition position) {
    positions_[key] = std::move(position);
}

std::wstring LastSeenPositions::Pop3Key(const std::wstring& server, const std::wstring& account) {
    return L"POP3\\" + server + L"\\" + account;
}

std::wstring LastSeenPositions::ImapKey(const std::wstring& server, const std::wstring& account,
                                        const std::wstring& mailbox) {
    std::wstring key = L"IMAP\\" + server + L"\\" + account;
    // INBOX in any case and no mailbox share one key: "Inbox" on server s and account a gives
    // "IMAP\s\a".
    if (!mailbox.empty() && !IsInboxName(mailbox)) key += L"\\" + mailbox;
    return key;
}

bool IsInboxName(const std::wstring& mailbox) {
    return ToLower(mailbox) == L"inbox";
}
