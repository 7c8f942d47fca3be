#pragma once
// The MIME message library of the system: parsing received messages, building outgoing ones,
// exporting them and extracting bare addresses, over GMime 3.
//
// Narrow texts are UTF-8. Every operation that can fail hands back a Result whose Error carries
// one of the codes below and the library's text for it.
#include "base/ErrorCodes.h"
#include "base/Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GMimeMessage GMimeMessage;
typedef struct _GMimeObject GMimeObject;

namespace platform::mime {

using ErrorCode = std::uint32_t;

inline constexpr ErrorCode kErrorNone = 0;
inline constexpr ErrorCode kErrorInitialise = 0x80043301;
inline constexpr ErrorCode kErrorEmptyMessage = 0x80043302;
inline constexpr ErrorCode kErrorParse = 0x80043303;
inline constexpr ErrorCode kErrorNoSuchPart = 0x80043304;
inline constexpr ErrorCode kErrorHeaderName = 0x80043305;
inline constexpr ErrorCode kErrorCreateFile = 0x80043306;
inline constexpr ErrorCode kErrorWriteFile = 0x80043307;
inline constexpr ErrorCode kErrorExport = 0x80043308;
inline constexpr ErrorCode kErrorNoAddress = 0x80043309;
inline constexpr ErrorCode kErrorContent = 0x8004330A;
static_assert(errors::kMimeCodes.Holds(kErrorInitialise) && errors::kMimeCodes.Holds(kErrorContent));

// Prepares GMime for use; safe to call from any thread, any number of times. Every operation
// below calls it itself. Fails (kErrorInitialise) only when GMime cannot be set up.
Result<void> Initialise();

// The library's text for an error code; a text naming the number for a code it does not know.
std::wstring GetErrorText(ErrorCode code);
// The failure for a code, with the library's text.
Error MimeError(ErrorCode code);

// A header value as it may be written into a header again or into a log line: carriage returns
// and line feeds (which encoded words can smuggle into a decoded value) become spaces.
std::wstring OneLine(std::wstring_view value);
std::string OneLine(std::string_view value);

// The bare address (local@domain) of the first address in an address text, such as
// «"Name" <a@b.c>», «a@b.c (Name)» or a list; the first member of a group counts. kErrorNoAddress
// when the text holds no address.
Result<std::wstring> BareAddress(std::wstring_view text);
// The same for one piece of an address list in narrow form; empty when the piece holds no address.
std::string BareAddressOfListItem(std::string_view text);

// One message: parsed from raw bytes, or built from headers and a body text.
//
// Parts: part 0 is the message as a whole; the parts nested in it are numbered from 1, depth
// first, containers before their children. An attached message (message/rfc822) is one part; its
// own parts are not numbered. Part-level operations work on the selected part (0 at first).
class MimeMessage {
public:
    // An empty message without headers or body.
    MimeMessage();
    ~MimeMessage();
    MimeMessage(const MimeMessage&) = delete;
    MimeMessage& operator=(const MimeMessage&) = delete;

    // Replaces the message with the one in the raw bytes and selects part 0. Tolerant: a missing
    // closing boundary or a broken part still gives the rest. Fails (kErrorEmptyMessage,
    // kErrorParse) only when no message header can be read at all. Parts after the first 10,000
    // boundary lines are left out (they stay in what Export writes). Only the header block is
    // parsed here; the body is parsed, with the same result, when first needed (parts, content,
    // export).
    Result<void> Parse(std::string_view raw);
    // A new message parsed from the raw bytes as Parse does, without first making the empty
    // message that Parse would replace, and keeping the text itself for the body's later parse
    // instead of a copy of it.
    static Result<std::unique_ptr<MimeMessage>> FromText(std::string&& raw);

    // Building: date, message identifier and MIME version of a new message.
    void Prepare();
    // Sets a top-level header, replacing every header of that name. Line breaks in the value
    // become spaces; a name that is empty or holds a character outside 33..126 or a ":" fails
    // (kErrorHeaderName).
    Result<void> SetHeader(std::wstring_view name, std::wstring_view value);
    // Makes the text the message's only body, text/plain in UTF-8, line breaks normalised.
    Result<void> SetBodyText(std::wstring_view text);
    // Decoded value of a top-level header (name case-insensitive); nullopt when absent.
    std::optional<std::wstring> GetHeader(std::wstring_view name) const;

    // The whole message with CRLF line ends, to a new or truncated file, or to memory.
    Result<void> ExportToFile(std::wstring_view path) const;
    Result<std::string> Export() const;
    // The same into an open descriptor, which stays open, without a copy of it in memory.
    Result<void> ExportTo(int fd) const;

    // Parts.
    std::int32_t GetPartCount() const;
    // How many parts the text holds beyond those read (see Parse); 0 for most mail.
    std::size_t PartsLeftUnread() const;
    // False (kErrorNoSuchPart) for a number outside 0 to count - 1; the selection then stays.
    Result<void> SelectPart(std::int32_t index);
    std::int32_t GetSelectedPart() const { return selected_; }
    // Header names of the selected part as written, in their order, repeats included.
    std::vector<std::string> GetPartHeaderNames() const;
    // Decoded value of the selected part's header (name case-insensitive); nullopt when absent.
    std::optional<std::string> GetPartHeader(std::string_view name) const;
    // Every header name of the selected part as written, repeats included, each with the value
    // GetPartHeader gives for it, in one pass rather than a search per name.
    std::vector<std::pair<std::string, std::string>> GetPartHeaderValues() const;
    // File name of the selected part: the content-disposition "filename" (RFC 2231 continuations
    // and charsets decoded) or else the content-type "name"; empty when it has neither.
    std::string GetPartFileName() const;
    // Writes the selected part's content, decoded from its transfer encoding, to a new or
    // truncated file. An attached message is written whole.
    Result<void> SavePartContent(std::wstring_view path) const;
    // The selected part's content decoded from its transfer encoding and converted to UTF-8 from
    // its charset; without a charset, or with one that is not known, the bytes stay when they are
    // valid UTF-8 and are read as windows-1252 otherwise. A container gives the empty text.
    Result<std::string> GetPartText() const;

private:
    struct Unset {};

public:
    // For FromText only: the tag type is private.
    explicit MimeMessage(Unset);

private:
    // Part 0's object: the message, or its header block while only that is parsed.
    GMimeObject* Top() const;
    GMimeObject* Selected() const;
    void Reset(GMimeMessage* message);
    void IndexParts() const;
    // Parse; `owner`, when given, holds `raw` and is taken over rather than copied.
    Result<void> Parse(std::string_view raw, std::string* owner);
    // Parses the whole text when only its header block is parsed yet.
    void ParseBody() const;
    // Makes part 0's header object of a header block read plainly, from the raw text.
    void MakeHeaderObject() const;
    void SetHeaderObject(std::string_view raw) const;
    // The plain header list when it gives the value of `name` for the selected part: part 0 of a
    // plainly read header block, no header of that name set since; else null.
    const std::vector<std::pair<std::string, std::string>>* PlainHeaders(std::string_view name) const;

    struct Holder;
    std::unique_ptr<Holder> holder_;
    mutable std::vector<GMimeObject*> parts_;  // borrowed from the message tree; [0] is the message
    mutable std::int32_t selected_ = 0;
};

}  // namespace platform::mime
