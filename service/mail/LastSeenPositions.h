#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// The last message examined for one account: its identifier and its number.
struct SeenPosition {
    std::wstring uid;
    std::int32_t number = 0;
};

// The remembered positions of every account, for the life of the process; never stored. Used by
// the service's one worker thread only, so it has no lock.
class LastSeenPositions {
public:
    static LastSeenPositions& Instance();

    std::optional<SeenPosition> Find(const std::wstring& key) const;
    void Set(const std::wstring& key, SeenPosition position);

    // "POP3\<server>\<account>"
    static std::wstring Pop3Key(const std::wstring& server, const std::wstring& account);
    // "IMAP\<server>\<account>" for INBOX (or no mailbox); another mailbox has a position of its
    // own: "IMAP\<server>\<account>\<mailbox>".
    static std::wstring ImapKey(const std::wstring& server, const std::wstring& account, const std::wstring& mailbox);

private:
    LastSeenPositions() = default;
    std::map<std::wstring, SeenPosition> positions_;
};

// True for the name of the inbox, which IMAP compares without regard to case.
bool IsInboxName(const std::wstring& mailbox);
