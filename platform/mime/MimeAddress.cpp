/*
 * Reduces an address text to its bare e-mail address: Extract parses it with the shared GMime
 * parser options and takes the first mailbox, looking into groups. BareAddress does this for wide
 * text through UTF-8, and BareAddressOfListItem gives an empty string on any failure instead of an
 * error.
 */
#include "platform/mime/GObjectPtr.h"
#include "platform/mime/MimeInternal.h"

#include "base/Strings.h"

namespace platform::mime {
namespace {

// The first mailbox of a list, looking into groups; null when there is none.
InternetAddressMailbox* FirstMailbox(InternetAddressList* list, int depth = 0) {
    // Groups nested deeper than 8 levels yield null, which bounds the recursion.
    if (!list || depth > 8) return nullptr;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) return INTERNET_ADDRESS_MAILBOX(address);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
            if (auto* mailbox = FirstMailbox(members, depth + 1)) return mailbox;
        }
    }
    return nullptr;
}

Result<std::string> Extract(std::string_view text) {
    if (auto ready = Initialise(); !ready) return ready.GetError();
    // The parser reads a C string, so text after the first NUL is dropped; with no NUL, find gives
    // npos and substr keeps all the text.
    const std::string copy(text.substr(0, text.find('\0')));
    auto list = Adopt(internet_address_list_parse(detail::ParserOptions(), copy.c_str()));
    InternetAddressMailbox* mailbox = FirstMailbox(list.get());
    const char* address = mailbox ? internet_address_mailbox_get_addr(mailbox) : nullptr;
    // No mailbox and a mailbox with an empty address both give kErrorNoAddress.
    if (!address || !*address) return MimeError(kErrorNoAddress);
    return std::string(address);
}

}  // namespace

Result<std::wstring> BareAddress(std::wstring_view text) {
    auto address = Extract(ToNarrow(text, CP_UTF8));
    if (!address) return address.GetError();
    return ToWide(*address, CP_UTF8);
}

std::string BareAddressOfListItem(std::string_view text) { return Extract(text).value_or(std::string()); }

}  // namespace platform::mime
