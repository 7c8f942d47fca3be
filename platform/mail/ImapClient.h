#pragma once
#include "base/Result.h"
#include "platform/mail/ImapResponseLimit.h"
#include "platform/mail/MailLimits.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct mailimap;

namespace platform::ipc {
class WakeSignal;
}

namespace platform::mail {

class TraceFile;
class Transport;

// An IMAP client connection (RFC 3501) over libetpan. Every operation hands back its failure (see
// MailError.h). Mailbox names are UTF-8 here and modified UTF-7 on the wire. Message numbers are
// the sequence numbers of the selected mailbox as they were when it was selected: a message moved
// away by Move keeps its number (no longer valid), and the messages after it keep theirs. Every
// response line the server sends is bounded, and so is the whole answer to one command
// (ImapResponseLimit); only message text may be larger.
class ImapClient {
public:
    ImapClient();
    ~ImapClient();
    ImapClient(const ImapClient&) = delete;
    ImapClient& operator=(const ImapClient&) = delete;

    // Trace of the connections made from now on (nullptr: none).
    void SetTrace(std::shared_ptr<TraceFile> trace);

    // Security::None or Security::Implicit.
    Result<void> Connect(const std::string& host, std::uint16_t port, Security security,
                         std::chrono::seconds timeout);
    bool IsConnected() const { return transport_ != nullptr; }
    // LOGIN. Refuses a name or password holding CR, LF or NUL before sending anything.
    Result<void> Login(const std::string& user, const std::string& password);

    Result<void> Select(const std::string& mailbox);  // SELECT (read and write)
    bool IsSelected() const { return selected_; }
    const std::string& SelectedMailbox() const { return selectedMailbox_; }
    Result<void> Close();  // CLOSE: removes the messages flagged \Deleted and leaves the mailbox

    Result<std::uint32_t> MessageCount();  // messages in the selected mailbox
    // UIDVALIDITY of a mailbox: from SELECT for the selected one, otherwise through STATUS.
    Result<std::uint32_t> UidValidity(const std::string& mailbox);
    Result<std::uint32_t> MessageUid(std::uint32_t number);  // FETCH n (UID)
    // The whole message (BODY.PEEK[], so its \Seen flag is left as it was), after checking its
    // RFC822.SIZE against kMaxMessageSize.
    Result<std::string> FetchMessage(std::uint32_t number);
    // SEARCH UID uid:uid: the numbers of the matching messages.
    Result<std::vector<std::uint32_t>> SearchUid(std::uint32_t uid);
    // STORE n +FLAGS.SILENT (\Deleted); nothing for a message moved away.
    Result<void> MarkDeleted(std::uint32_t number);
    Result<void> Copy(std::uint32_t number, const std::string& mailbox);  // COPY n mailbox
    // Whether the server offers MOVE (RFC 6851); asks for its capabilities once per connection
    // when what it announced so far does not name it.
    Result<bool> OffersMove();
    // UID MOVE uid mailbox: the message leaves the selected mailbox at once, in one step.
    Result<void> Move(std::uint32_t number, const std::string& mailbox);
    // LIST "" "%": the top-level mailboxes in the server's order, without those flagged \Noselect
    // (or \NonExistent) and without names that begin with ".".
    Result<std::vector<std::string>> ListTopLevel();

    // LOGOUT and close; nothing when not connected.
    void Disconnect();

    // Ends a blocking request of this client from any thread; the connection is unusable after.
    void Cancel();

    // Changes with every request asked of this client (sent, refused or failed) and every connection
    // made or ended; 0 once cancelled. While it stays the same, an answer received earlier is what
    // the server would give again.
    std::uint64_t ConversationMark() const;

private:
    // The failure a libetpan result stands for; nothing for success.
    std::optional<Error> Failure(int result, std::uint32_t refusedCode) const;
    Result<void> CheckSelected(std::uint32_t number) const;
    // The server's present sequence number of a message by its number at selection, and back.
    std::uint32_t WireNumber(std::uint32_t number) const;
    std::uint32_t SessionNumber(std::uint32_t wire) const;
    // Not connected, or no mailbox selected.
    Error NotReady() const;

    std::shared_ptr<ipc::WakeSignal> cancel_;
    std::shared_ptr<TraceFile> trace_;
    ImapResponseLimit responseLimit_;       // outlives transport_, which watches through it
    std::unique_ptr<Transport> transport_;  // outlives imap_, whose stream runs over it
    struct ImapFree {
        void operator()(mailimap* imap) const;
    };
    std::unique_ptr<mailimap, ImapFree> imap_;
    bool selected_ = false;
    std::string selectedMailbox_;
    std::vector<std::uint32_t> moved_;  // numbers at selection of the messages moved away, ascending
    std::optional<bool> offersMove_;    // known for this connection
    std::uint64_t requests_ = 1;
};

}  // namespace platform::mail
