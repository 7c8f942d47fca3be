/*
 * Speaks IMAP through libetpan over a Transport that Connect opens and hands to libetpan as a
 * stream, with response sizes capped. Login, Select and the message calls follow in that order.
 * Each request bumps requests_ and turns libetpan's result into an Error through Failure. Message
 * numbers stay as the caller first saw them for the whole session, even after Move: moved_ keeps
 * the sorted numbers moved away, WireNumber and SessionNumber translate to and from the server's
 * numbers, and CheckSelected refuses moved or out-of-range ones. Select, Close and Disconnect
 * reset that state.
 */
#include "platform/mail/ImapClient.h"

#include "platform/mail/MailError.h"
#include "platform/mail/MailboxName.h"
#include "platform/mail/ServerText.h"
#include "platform/mail/TraceFile.h"
#include "platform/mail/Transport.h"

#include "base/Strings.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform::mail {

namespace {

// Frees through the given libetpan function and skips null, so each unique_ptr alias below
// releases one kind of libetpan object.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const {
        if (p) Free(p);
    }
};
using SetPtr = std::unique_ptr<mailimap_set, Deleter<mailimap_set, mailimap_set_free>>;
using FetchTypePtr = std::unique_ptr<mailimap_fetch_type, Deleter<mailimap_fetch_type, mailimap_fetch_type_free>>;
using FetchListPtr = std::unique_ptr<clist, Deleter<clist, mailimap_fetch_list_free>>;
using SearchKeyPtr = std::unique_ptr<mailimap_search_key, Deleter<mailimap_search_key, mailimap_search_key_free>>;
using SearchResultPtr = std::unique_ptr<clist, Deleter<clist, mailimap_search_result_free>>;
using StoreAttPtr =
    std::unique_ptr<mailimap_store_att_flags, Deleter<mailimap_store_att_flags, mailimap_store_att_flags_free>>;
using ListResultPtr = std::unique_ptr<clist, Deleter<clist, mailimap_list_result_free>>;
using StatusAttPtr =
    std::unique_ptr<mailimap_status_att_list, Deleter<mailimap_status_att_list, mailimap_status_att_list_free>>;
using StatusPtr = std::unique_ptr<mailimap_mailbox_data_status,
                                  Deleter<mailimap_mailbox_data_status, mailimap_mailbox_data_status_free>>;

// Turns a null from a libetpan constructor into std::bad_alloc, so constructors can be nested
// without a check after each.
template <typename T>
T* Checked(T* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

// Calls `visit` with every static attribute of the FETCH responses for message `number`.
template <typename Visit>
void ForEachStatic(clist* responses, std::uint32_t number, Visit visit) {
    // Entries for other message numbers are skipped, as are items that are not static attributes.
    if (!responses) return;
    for (clistiter* i = clist_begin(responses); i; i = clist_next(i)) {
        auto* att = static_cast<mailimap_msg_att*>(clist_content(i));
        if (!att || att->att_number != number || !att->att_list) continue;
        for (clistiter* j = clist_begin(att->att_list); j; j = clist_next(j)) {
            auto* item = static_cast<mailimap_msg_att_item*>(clist_content(j));
            if (item && item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC && item->att_data.att_static) {
                visit(*item->att_data.att_static);
            }
        }
    }
}

// Unselectable means the single flag is \Noselect, or any extension flag reads Noselect or
// NonExistent, compared without regard to case.
bool IsUnselectable(const mailimap_mailbox_list& entry) {
    const mailimap_mbx_list_flags* flags = entry.mb_flag;
    if (!flags) return false;
    if (flags->mbf_type == MAILIMAP_MBX_LIST_FLAGS_SFLAG && flags->mbf_sflag == MAILIMAP_MBX_LIST_SFLAG_NOSELECT) {
        return true;
    }
    if (!flags->mbf_oflags) return false;
    for (clistiter* i = clist_begin(flags->mbf_oflags); i; i = clist_next(i)) {
        auto* flag = static_cast<mailimap_mbx_list_oflag*>(clist_content(i));
        if (flag && flag->of_type == MAILIMAP_MBX_LIST_OFLAG_FLAG_EXT && flag->of_flag_ext &&
            (strcasecmp(flag->of_flag_ext, "Noselect") == 0 || strcasecmp(flag->of_flag_ext, "NonExistent") == 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ImapClient::ImapFree::operator()(mailimap* imap) const {
    mailimap_free(imap);
}

// The same cancel signal is passed to each Transport that Connect opens, so Cancel signals the
// object that transport was given.
ImapClient::ImapClient() : cancel_(std::make_shared<CancelSignal>()) {}

ImapClient::~ImapClient() {
    Disconnect();
}

void ImapClient::SetTrace(std::shared_ptr<TraceFile> trace) {
    trace_ = std::move(trace);
}

void ImapClient::Cancel() {
    cancel_->Signal();
}

// Tells exchanges apart: requests_ grows with every request, so a changed mark means another
// request ran. It reads 0 once cancelled.
std::uint64_t ImapClient::ConversationMark() const {
    return cancel_->IsSignalled() ? 0 : requests_;
}

// Nothing for MAILIMAP_NO_ERROR. Stream and parse failures go through the transport's own Failure.
// Allocation failure and bad state get fixed codes. Any other result gets refusedCode together
// with the server's last response text.
std::optional<Error> ImapClient::Failure(int result, std::uint32_t refusedCode) const {
    if (result == MAILIMAP_NO_ERROR) return std::nullopt;
    std::string words = imap_ && imap_->imap_response ? ServerText(imap_->imap_response) : std::string();
    switch (result) {
    case MAILIMAP_ERROR_STREAM: return transport_->Failure(kErrorConnectionClosed);
    case MAILIMAP_ERROR_PARSE: return transport_->Failure(kErrorProtocol);
    case MAILIMAP_ERROR_MEMORY: return MailError(kErrorOutOfMemory);
    case MAILIMAP_ERROR_BAD_STATE:
        return MailError(
            imap_ && imap_->imap_state == MAILIMAP_STATE_DISCONNECTED ? kErrorNotConnected : kErrorProtocol,
            "not possible in the connection's present state");
    default: return transport_->Failure(refusedCode, words);
    }
}

// Tells apart the two failed preconditions: no session at all, or a session with no mailbox
// selected.
Error ImapClient::NotReady() const { return MailError(imap_ ? kErrorNoMailboxSelected : kErrorNotConnected); }

Result<void> ImapClient::Connect(const std::string& host, std::uint16_t port, Security security,
                                 std::chrono::seconds timeout) {
    // An earlier session is logged out and dropped first, so state from it never carries over.
    Disconnect();
    ++requests_;
    // Only implicit TLS or plain connections are made here.
    if (security == Security::StartTls) return MailError(kErrorInvalidArgument, "STARTTLS is not offered for IMAP");
    auto opened = Transport::Open(host, port, security == Security::Implicit, timeout, cancel_, trace_);
    if (!opened) return opened.GetError();
    transport_ = std::move(*opened);
    // A fresh response limit for each connection, watched by the transport from here on.
    responseLimit_ = ImapResponseLimit();
    transport_->WatchResponses(&responseLimit_);
    offersMove_.reset();
    imap_.reset(Checked(mailimap_new(0, nullptr)));
    mailstream* stream = transport_->CreateStream();
    if (!stream) throw std::bad_alloc();
    int r = mailimap_connect(imap_.get(), stream);  // owns the stream from here, also on failure
    // Both greetings, pre-authenticated or not, count as a successful connect.
    if (r != MAILIMAP_NO_ERROR_AUTHENTICATED && r != MAILIMAP_NO_ERROR_NON_AUTHENTICATED) {
        const Error error = r == MAILIMAP_ERROR_DONT_ACCEPT_CONNECTION
                                ? transport_->Failure(kErrorServerRefused, "the server does not accept the connection")
                                : Failure(r, kErrorProtocol).value_or(MailError(kErrorProtocol));
        // Dropping both on failure makes later calls report not connected.
        imap_.reset();
        transport_.reset();
        return error;
    }
    return {};
}

Result<void> ImapClient::Login(const std::string& user, const std::string& password) {
    ++requests_;
    // A line break or NUL would end or split the command line, so both are refused before anything
    // is sent.
    if (HasLineBreakOrNul(user) || HasLineBreakOrNul(password)) {
        return MailError(kErrorInvalidArgument, "the account name or password holds a line break or a zero character");
    }
    if (!imap_) return MailError(kErrorNotConnected);
    TraceMask mask(trace_.get());
    if (auto failure = Failure(mailimap_login(imap_.get(), user.c_str(), password.c_str()), kErrorLoginFailed)) {
        return *failure;
    }
    return {};
}

Result<void> ImapClient::Select(const std::string& mailbox) {
    ++requests_;
    if (!imap_) return MailError(kErrorNotConnected);
    // Selection state is cleared before SELECT, so a failed SELECT leaves nothing selected;
    // numbers in moved_ belong to the old mailbox.
    selected_ = false;
    selectedMailbox_.clear();
    moved_.clear();
    std::string wire = EncodeMailboxName(mailbox);
    if (auto failure = Failure(mailimap_select(imap_.get(), wire.c_str()), kErrorServerRefused)) return *failure;
    selected_ = true;
    selectedMailbox_ = mailbox;
    return {};
}

Result<void> ImapClient::Close() {
    ++requests_;
    if (!imap_ || !selected_) return NotReady();
    // Cleared before CLOSE is sent, so the state is gone even when the server refuses.
    selected_ = false;
    selectedMailbox_.clear();
    moved_.clear();
    if (auto failure = Failure(mailimap_close(imap_.get()), kErrorServerRefused)) return *failure;
    return {};
}

Result<void> ImapClient::CheckSelected(std::uint32_t number) const {
    if (!imap_) return MailError(kErrorNotConnected);
    if (!selected_ || !imap_->imap_selection_info) return MailError(kErrorNoMailboxSelected);
    // Valid numbers run from 1 to the server's count plus the moved ones: with 5 messages left and
    // 2 moved, 1 to 7 pass. The zero test comes first, so number - 1 cannot wrap.
    if (number == 0 || number - 1 >= imap_->imap_selection_info->sel_exists + moved_.size()) {
        return MailError(kErrorNoSuchMessage, "message " + std::to_string(number));
    }
    if (std::binary_search(moved_.begin(), moved_.end(), number)) {
        return MailError(kErrorNoSuchMessage, "message " + std::to_string(number) + " was moved");
    }
    return {};
}

std::uint32_t ImapClient::WireNumber(std::uint32_t number) const {
    // Subtracts the count of moved numbers below `number`: with moved_ = {2, 5}, session number 6
    // is wire number 4. Callers pass only numbers not moved themselves.
    const auto before = std::lower_bound(moved_.begin(), moved_.end(), number) - moved_.begin();
    return number - static_cast<std::uint32_t>(before);
}

// The inverse of WireNumber: adds one for each moved number at or below the growing result. With
// {2, 5}, wire 4 becomes 5 at the 2, then 6 at the 5.
std::uint32_t ImapClient::SessionNumber(std::uint32_t wire) const {
    std::uint32_t number = wire;
    for (const std::uint32_t gone : moved_) {
        if (gone > number) break;
        ++number;
    }
    return number;
}

Result<std::uint32_t> ImapClient::MessageCount() {
    if (!imap_ || !selected_ || !imap_->imap_selection_info) return NotReady();
    // The server no longer counts the messages moved away (libetpan takes each EXPUNGE off).
    return imap_->imap_selection_info->sel_exists + static_cast<std::uint32_t>(moved_.size());
}

Result<std::uint32_t> ImapClient::UidValidity(const std::string& mailbox) {
    if (!imap_) return MailError(kErrorNotConnected);
    // The selected mailbox's UIDVALIDITY is known from SELECT; any other mailbox costs a STATUS
    // request.
    if (selected_ && imap_->imap_selection_info && mailbox == selectedMailbox_) {
        return imap_->imap_selection_info->sel_uidvalidity;
    }
    ++requests_;
    StatusAttPtr atts(Checked(mailimap_status_att_list_new_empty()));
    if (mailimap_status_att_list_add(atts.get(), MAILIMAP_STATUS_ATT_UIDVALIDITY) != MAILIMAP_NO_ERROR) {
        throw std::bad_alloc();
    }
    std::string wire = EncodeMailboxName(mailbox);
    mailimap_mailbox_data_status* raw = nullptr;
    if (auto failure = Failure(mailimap_status(imap_.get(), wire.c_str(), atts.get(), &raw), kErrorServerRefused)) {
        return *failure;
    }
    // Ownership of libetpan's status data passes here, so every return below frees it.
    StatusPtr status(raw);
    if (status && status->st_info_list) {
        for (clistiter* i = clist_begin(status->st_info_list); i; i = clist_next(i)) {
            auto* info = static_cast<mailimap_status_info*>(clist_content(i));
            if (info && info->st_att == MAILIMAP_STATUS_ATT_UIDVALIDITY) return info->st_value;
        }
    }
    return MailError(kErrorProtocol, "STATUS gave no UIDVALIDITY for " + mailbox);
}

Result<std::uint32_t> ImapClient::MessageUid(std::uint32_t number) {
    ++requests_;
    if (auto valid = CheckSelected(number); !valid) return valid.GetError();
    const std::uint32_t wire = WireNumber(number);
    SetPtr set(Checked(mailimap_set_new_single(wire)));
    FetchTypePtr type(Checked(mailimap_fetch_type_new_fetch_att(Checked(mailimap_fetch_att_new_uid()))));
    clist* raw = nullptr;
    if (auto failure = Failure(mailimap_fetch(imap_.get(), set.get(), type.get(), &raw), kErrorServerRefused)) {
        return *failure;
    }
    FetchListPtr responses(raw);
    std::optional<std::uint32_t> uid;
    // The response is matched by the wire number that was sent, not by the session number.
    ForEachStatic(responses.get(), wire, [&](const mailimap_msg_att_static& att) {
        if (att.att_type == MAILIMAP_MSG_ATT_UID) uid = att.att_data.att_uid;
    });
    if (!uid) return MailError(kErrorNoSuchMessage, "the server gave no UID for message " + std::to_string(number));
    return *uid;
}

Result<std::string> ImapClient::FetchMessage(std::uint32_t number) {
    ++requests_;
    if (auto valid = CheckSelected(number); !valid) return valid.GetError();
    const std::uint32_t wire = WireNumber(number);
    SetPtr set(Checked(mailimap_set_new_single(wire)));
    {
        FetchTypePtr type(Checked(mailimap_fetch_type_new_fetch_att(Checked(mailimap_fetch_att_new_rfc822_size()))));
        clist* raw = nullptr;
        if (auto failure = Failure(mailimap_fetch(imap_.get(), set.get(), type.get(), &raw), kErrorServerRefused)) {
            return *failure;
        }
        FetchListPtr responses(raw);
        std::optional<std::uint32_t> size;
        ForEachStatic(responses.get(), wire, [&](const mailimap_msg_att_static& att) {
            if (att.att_type == MAILIMAP_MSG_ATT_RFC822_SIZE) size = att.att_data.att_rfc822_size;
        });
        if (!size) {
            return MailError(kErrorNoSuchMessage, "the server gave no size for message " + std::to_string(number));
        }
        if (*size > kMaxMessageSize) {
            return MailError(kErrorMessageTooLarge,
                             "message " + std::to_string(number) + " has " + std::to_string(*size) + " bytes");
        }
    }
    // BODY.PEEK[] with an empty section asks for the whole message without setting its \Seen flag.
    FetchTypePtr type(Checked(mailimap_fetch_type_new_fetch_att(
        Checked(mailimap_fetch_att_new_body_peek_section(Checked(mailimap_section_new(nullptr)))))));
    // The size announced above may be a lie: the transfer itself is bounded too.
    transport_->LimitReads(std::size_t{kMaxMessageSize} + 64 * 1024);
    // Large literals are allowed only for this FETCH. Both limits are lifted again before its
    // result is examined, whether or not it failed.
    responseLimit_.AllowLargeLiterals(kMaxMessageSize);
    clist* raw = nullptr;
    int r = mailimap_fetch(imap_.get(), set.get(), type.get(), &raw);
    responseLimit_.AllowLargeLiterals(0);
    transport_->UnlimitReads();
    if (auto failure = Failure(r, kErrorServerRefused)) return *failure;
    FetchListPtr responses(raw);
    std::optional<std::string> text;
    ForEachStatic(responses.get(), wire, [&](const mailimap_msg_att_static& att) {
        if (att.att_type == MAILIMAP_MSG_ATT_BODY_SECTION && att.att_data.att_body_section &&
            att.att_data.att_body_section->sec_body_part) {
            const auto* body = att.att_data.att_body_section;
            // Copied with its length, so NUL bytes in the body are kept.
            text.emplace(body->sec_body_part, body->sec_length);
        }
    });
    if (!text) return MailError(kErrorNoSuchMessage, "the server gave no text for message " + std::to_string(number));
    return std::move(*text);
}

Result<std::vector<std::uint32_t>> ImapClient::SearchUid(std::uint32_t uid) {
    ++requests_;
    if (!imap_ || !selected_) return NotReady();
    // SEARCH UID n:n gives message sequence numbers, which are mapped back to session numbers
    // below.
    SearchKeyPtr key(Checked(mailimap_search_key_new_uid(Checked(mailimap_set_new_interval(uid, uid)))));
    clist* raw = nullptr;
    if (auto failure = Failure(mailimap_search(imap_.get(), nullptr, key.get(), &raw), kErrorServerRefused)) {
        return *failure;
    }
    SearchResultPtr result(raw);
    std::vector<std::uint32_t> numbers;
    for (clistiter* i = result ? clist_begin(result.get()) : nullptr; i; i = clist_next(i)) {
        if (auto* n = static_cast<std::uint32_t*>(clist_content(i))) numbers.push_back(SessionNumber(*n));
    }
    return numbers;
}

Result<void> ImapClient::MarkDeleted(std::uint32_t number) {
    ++requests_;
    // A message moved away has left the mailbox already.
    if (selected_ && std::binary_search(moved_.begin(), moved_.end(), number)) return {};
    if (auto valid = CheckSelected(number); !valid) return valid;
    SetPtr set(Checked(mailimap_set_new_single(WireNumber(number))));
    // The flag list is freed here on each failure until the store attribute owns it; from then on
    // only `att` frees it.
    mailimap_flag_list* flags = Checked(mailimap_flag_list_new_empty());
    mailimap_flag* deleted = mailimap_flag_new_deleted();
    if (!deleted || mailimap_flag_list_add(flags, deleted) != MAILIMAP_NO_ERROR) {
        if (deleted) mailimap_flag_free(deleted);
        mailimap_flag_list_free(flags);
        throw std::bad_alloc();
    }
    // +FLAGS.SILENT: the server adds \Deleted without sending the flags back.
    StoreAttPtr att(mailimap_store_att_flags_new_add_flags_silent(flags));
    if (!att) {
        mailimap_flag_list_free(flags);
        throw std::bad_alloc();
    }
    if (auto failure = Failure(mailimap_store(imap_.get(), set.get(), att.get()), kErrorServerRefused)) return *failure;
    return {};
}

Result<void> ImapClient::Copy(std::uint32_t number, const std::string& mailbox) {
    ++requests_;
    if (auto valid = CheckSelected(number); !valid) return valid;
    SetPtr set(Checked(mailimap_set_new_single(WireNumber(number))));
    std::string wire = EncodeMailboxName(mailbox);
    if (auto failure = Failure(mailimap_copy(imap_.get(), set.get(), wire.c_str()), kErrorServerRefused)) {
        return *failure;
    }
    return {};
}

namespace {

bool NamesMove(const mailimap_capability_data* capabilities) {
    if (!capabilities || !capabilities->cap_list) return false;
    for (clistiter* i = clist_begin(capabilities->cap_list); i; i = clist_next(i)) {
        auto* capability = static_cast<struct mailimap_capability*>(clist_content(i));
        // The capability MOVE is matched without regard to case.
        if (capability && capability->cap_type == MAILIMAP_CAPABILITY_NAME && capability->cap_data.cap_name &&
            strcasecmp(capability->cap_data.cap_name, "MOVE") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

Result<bool> ImapClient::OffersMove() {
    if (!imap_) return MailError(kErrorNotConnected);
    // Cached per connection; Connect and Disconnect reset it.
    if (offersMove_) return *offersMove_;
    // Servers often announce their full list only after the login, and some not at all unasked.
    if (imap_->imap_connection_info && NamesMove(imap_->imap_connection_info->imap_capability)) {
        offersMove_ = true;
        return true;
    }
    ++requests_;
    mailimap_capability_data* raw = nullptr;
    // Asks the server directly when the list it announced does not name MOVE.
    if (auto failure = Failure(mailimap_capability(imap_.get(), &raw), kErrorServerRefused)) return *failure;
    std::unique_ptr<mailimap_capability_data, Deleter<mailimap_capability_data, mailimap_capability_data_free>>
        capabilities(raw);
    offersMove_ = NamesMove(capabilities.get());
    return *offersMove_;
}

Result<void> ImapClient::Move(std::uint32_t number, const std::string& mailbox) {
    // MessageUid both checks the number and fetches its UID; the move then names the message by
    // UID rather than by sequence number.
    auto uid = MessageUid(number);
    if (!uid) return uid.GetError();
    ++requests_;
    SetPtr set(Checked(mailimap_set_new_single(*uid)));
    std::string wire = EncodeMailboxName(mailbox);
    if (auto failure = Failure(mailimap_uid_move(imap_.get(), set.get(), wire.c_str()), kErrorServerRefused)) {
        return *failure;
    }
    // The session number joins moved_ at its sorted place. The server has taken the message out,
    // so later wire numbers shift down by one, which WireNumber accounts for.
    moved_.insert(std::upper_bound(moved_.begin(), moved_.end(), number), number);
    return {};
}

Result<std::vector<std::string>> ImapClient::ListTopLevel() {
    ++requests_;
    if (!imap_) return MailError(kErrorNotConnected);
    clist* raw = nullptr;
    // Reference "" with the pattern "%" lists the top level only; names that start with a dot and
    // unselectable mailboxes are left out.
    if (auto failure = Failure(mailimap_list(imap_.get(), "", "%", &raw), kErrorServerRefused)) return *failure;
    ListResultPtr result(raw);
    std::vector<std::string> names;
    for (clistiter* i = result ? clist_begin(result.get()) : nullptr; i; i = clist_next(i)) {
        auto* entry = static_cast<mailimap_mailbox_list*>(clist_content(i));
        if (!entry || !entry->mb_name || entry->mb_name[0] == '.' || IsUnselectable(*entry)) continue;
        names.push_back(DecodeMailboxName(entry->mb_name));
    }
    return names;
}

void ImapClient::Disconnect() {
    // Counted as a request too, so ConversationMark changes after a disconnect.
    ++requests_;
    // The answer to LOGOUT is not examined: the session ends either way.
    if (imap_ && transport_ && !transport_->HasFailed()) mailimap_logout(imap_.get());
    selected_ = false;
    selectedMailbox_.clear();
    moved_.clear();
    offersMove_.reset();
    imap_.reset();
    transport_.reset();
}

}  // namespace platform::mail
