#include "platform/mime/MimeMessage.h"

#include "platform/mime/GObjectPtr.h"
#include "platform/mime/MimeInternal.h"

#include "base/Strings.h"
#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileAccess.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::mime {
namespace {

// Real mail has a handful of parts; a message of many thousands is an attack on memory.
constexpr std::size_t kMaxDelimiters = 10000;

struct FormatOptionsFree {
    void operator()(GMimeFormatOptions* options) const { g_mime_format_options_free(options); }
};
using FormatOptionsPtr = std::unique_ptr<GMimeFormatOptions, FormatOptionsFree>;

struct GFreeText {
    void operator()(gpointer memory) const { g_free(memory); }
};

struct DateTimeUnref {
    void operator()(GDateTime* value) const { g_date_time_unref(value); }
};

// Written messages end their lines with CRLF.
FormatOptionsPtr DosFormat() {
    FormatOptionsPtr options(g_mime_format_options_new());
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    return options;
}

// The object whose content stands for part 0: the message's body.
GMimeObject* ContentObject(GMimeObject* object) {
    if (object && GMIME_IS_MESSAGE(object)) return g_mime_message_get_mime_part(GMIME_MESSAGE(object));
    return object;
}

// Header lists that make up a part's headers. A message keeps its own headers apart from the
// content headers of its body; part 0 has both.
std::vector<GMimeHeaderList*> HeaderLists(GMimeObject* object) {
    std::vector<GMimeHeaderList*> lists;
    if (!object) return lists;
    lists.push_back(g_mime_object_get_header_list(object));
    if (GMIME_IS_MESSAGE(object)) {
        if (GMimeObject* body = g_mime_message_get_mime_part(GMIME_MESSAGE(object))) {
            lists.push_back(g_mime_object_get_header_list(body));
        }
    }
    return lists;
}

GMimeHeader* FindHeader(GMimeObject* object, const std::string& name) {
    if (name.empty()) return nullptr;
    for (GMimeHeaderList* list : HeaderLists(object)) {
        if (!list) continue;
        if (GMimeHeader* header = g_mime_header_list_get_header(list, name.c_str())) return header;
    }
    return nullptr;
}

// Calls `visit` with every header that has a name, list by list in the order FindHeader searches.
template <typename Visit>
void ForEachNamedHeader(GMimeObject* object, Visit visit) {
    for (GMimeHeaderList* list : HeaderLists(object)) {
        if (!list) continue;
        const int count = g_mime_header_list_get_count(list);
        for (int i = 0; i < count; ++i) {
            GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
            const char* name = header ? g_mime_header_get_name(header) : nullptr;
            if (name) visit(header, name);
        }
    }
}

// A header read from the text is decoded from its value as written: GMime's own decoding drops what
// follows an encoded word that ends in "=" padding when another encoded word follows. One set since
// (no place in the text) keeps the value it was given.
std::string HeaderValue(GMimeHeader* header) {
    const char* raw = g_mime_header_get_raw_value(header);
    if (raw && g_mime_header_get_offset(header) >= 0) {
        const char* name = g_mime_header_get_name(header);
        return detail::DecodeHeaderValue(raw, name && detail::IsAddressHeader(name));
    }
    const char* value = g_mime_header_get_value(header);
    return value ? std::string(value) : std::string();
}

// A parameter of one of the object's headers whose encoded words GMime's decoding may have cut.
std::optional<std::string> EncodedWordParameter(GMimeObject* object, const char* header, std::string_view name) {
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    GMimeHeader* found = list ? g_mime_header_list_get_header(list, header) : nullptr;
    const char* raw = found ? g_mime_header_get_raw_value(found) : nullptr;
    if (!raw) return std::nullopt;
    return detail::EncodedWordParameter(raw, name);
}

// Writes an object's content, decoded from its transfer encoding, to a stream. An attached
// message is written whole; a container gives its nested parts as written.
bool WriteContent(GMimeObject* object, GMimeStream* stream) {
    object = ContentObject(object);
    if (!object) return true;
    if (GMIME_IS_PART(object)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
        return !content || g_mime_data_wrapper_write_to_stream(content, stream) >= 0;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return !message || g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, stream) >= 0;
    }
    return g_mime_object_write_content_to_stream(object, nullptr, stream) >= 0;
}

std::string StreamBytes(GMimeStream* stream) {
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!bytes || bytes->len == 0) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// The library's failure for a file that could not be made or written, of the kind of the system's
// reason: a full disk is not the message's fault.
Error FileError(ErrorCode code, FailureKind kind) {
    Error error = MimeError(code);
    error.kind = kind;
    return error;
}

// A new or truncated file as a GMime stream that owns its descriptor.
Result<GObjectPtr<GMimeStream>> CreateFileStream(std::wstring_view path) {
    const std::string narrow = ToNarrow(path, CP_UTF8);
    if (narrow.empty()) return MimeError(kErrorCreateFile);
    auto fd = fs::CreateOrTruncate(narrow, 0666);
    if (!fd) return FileError(kErrorCreateFile, fd.GetError().kind);
    // The stream owns the descriptor from here.
    return Adopt(g_mime_stream_fs_new(fd->Release()));
}

Result<void> FinishFile(GMimeStream* file) {
    errno = 0;
    if (g_mime_stream_flush(file) != 0 || g_mime_stream_close(file) != 0) {
        return FileError(kErrorWriteFile, FileFailureKind(errno));
    }
    return {};
}

// A message cut at the part limit is written as its headers (as they are now) and its whole body.
bool WriteMessage(GMimeMessage* message, const std::string& fullBody, GMimeStream* target) {
    auto filtered = Adopt(g_mime_stream_filter_new(target));
    auto unix2dos = Adopt(g_mime_filter_unix2dos_new(FALSE));
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), unix2dos.get());
    const FormatOptionsPtr options = DosFormat();
    if (fullBody.empty()) {
        if (g_mime_object_write_to_stream(GMIME_OBJECT(message), options.get(), filtered.get()) < 0) return false;
    } else {
        for (GMimeHeaderList* list : HeaderLists(GMIME_OBJECT(message))) {
            if (list && g_mime_header_list_write_to_stream(list, options.get(), filtered.get()) < 0) return false;
        }
        if (g_mime_stream_write(filtered.get(), "\n", 1) < 0) return false;
        if (g_mime_stream_write(filtered.get(), fullBody.data(), fullBody.size()) < 0) return false;
    }
    return g_mime_stream_flush(filtered.get()) == 0;
}

// Offset of the body: just after the first empty line.
std::size_t BodyStart(std::string_view raw) {
    for (std::size_t line = 0; line < raw.size();) {
        const std::size_t end = raw.find('\n', line);
        if (end == std::string_view::npos) return raw.size();
        if (end == line || (end == line + 1 && raw[line] == '\r')) return end + 1;
        line = end + 1;
    }
    return raw.size();
}

// Lines of the text that begin like a boundary delimiter.
std::size_t DelimiterLines(std::string_view text) {
    std::size_t count = text.starts_with("--") ? 1 : 0;
    for (std::size_t at = text.find("\n--"); at != std::string_view::npos; at = text.find("\n--", at + 1)) ++count;
    return count;
}

// A parser of a message in the text; it holds the stream over the text itself.
GObjectPtr<GMimeParser> ParserOver(std::string_view text) {
    auto stream = Adopt(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    auto parser = Adopt(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return parser;
}

// The parsed object when one of its header lists has a header, else kErrorParse.
template <typename T>
Result<GObjectPtr<T>> WithHeaders(T* parsed) {
    if (!parsed) return MimeError(kErrorParse);
    auto owned = Adopt(parsed);
    for (GMimeHeaderList* list : HeaderLists(GMIME_OBJECT(parsed))) {
        if (list && g_mime_header_list_get_count(list) > 0) return owned;
    }
    return MimeError(kErrorParse);
}

// The message in the text, or kErrorParse when the parser finds no header at all.
Result<GObjectPtr<GMimeMessage>> ParseText(std::string_view text) {
    return WithHeaders(g_mime_parser_construct_message(ParserOver(text).get(), detail::ParserOptions()));
}

// The header block alone, parsed as one part: every header in one list, with the values a message
// parse gives them, but without the objects a message makes of its addresses, date and body.
Result<GObjectPtr<GMimeObject>> ParseHeaderBlock(std::string_view text) {
    return WithHeaders(g_mime_parser_construct_part(ParserOver(text).get(), detail::ParserOptions()));
}

// A message keeps the headers named "Content-..." with its body, apart from its own.
bool IsContentHeader(std::string_view name) {
    return name.size() >= 8 && g_ascii_strncasecmp(name.data(), "Content-", 8) == 0;
}

// The message parsed from the whole text up to the part limit; when the limit cut it, the whole
// body and how many parts it left out.
struct Whole {
    GObjectPtr<GMimeMessage> message;
    std::string fullBody;
    std::size_t partsLeftOut = 0;
};
Result<Whole> ParseWhole(std::string_view raw) {
    // Beyond the part limit the rest is left out of the parse but kept for export.
    const detail::PartLimit limit = detail::PartLimitCut(raw, kMaxDelimiters);
    auto message = ParseText(raw.substr(0, limit.cut));
    if (!message) return message.GetError();
    Whole whole{std::move(*message), {}, limit.partsLeftOut};
    if (limit.cut != std::string_view::npos) whole.fullBody = std::string(raw.substr(BodyStart(raw)));
    return whole;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The value of the first header of that name (without case) in a plain header list.
const std::string* FindPlain(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    for (const auto& [headerName, value] : headers) {
        if (EqualNoCase(headerName, name)) return &value;
    }
    return nullptr;
}

bool IsHeaderName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 33 && byte <= 126 && byte != ':';
    });
}

std::string NormaliseLineBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            result.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

}  // namespace

struct MimeMessage::Holder {
    GObjectPtr<GMimeMessage> message;
    // While only the header block is parsed: that block as one part, in place of the message.
    GObjectPtr<GMimeObject> headers;
    // Instead of `headers` while a plain header block (most mail) has not been asked for more than
    // header values: its headers, read without making a GMime object for each. The part is made
    // from the text when first needed, with the headers set meanwhile.
    std::optional<std::vector<std::pair<std::string, std::string>>> plain;
    // The whole body of a message whose parse stopped at the part limit, and the parts it left
    // out; empty and 0 otherwise.
    std::string fullBody;
    std::size_t partsLeftOut = 0;
    // While only the header block is parsed: the raw text, parsed whole when more than the
    // top-level headers is asked for, and the headers set meanwhile, set again on the result.
    std::optional<std::string> unparsed;
    std::vector<std::pair<std::string, std::string>> headersSet;
};

MimeMessage::MimeMessage() : holder_(std::make_unique<Holder>()) {
    if (!Initialise()) return;
    Reset(g_mime_message_new(FALSE));
}

MimeMessage::MimeMessage(Unset) : holder_(std::make_unique<Holder>()) {}

MimeMessage::~MimeMessage() = default;

Result<std::unique_ptr<MimeMessage>> MimeMessage::FromText(std::string&& raw) {
    auto message = std::make_unique<MimeMessage>(Unset{});
    if (auto parsed = message->Parse(raw, &raw); !parsed) return parsed.GetError();
    return message;
}

void MimeMessage::Reset(GMimeMessage* message) {
    holder_->fullBody.clear();
    holder_->partsLeftOut = 0;
    holder_->unparsed.reset();
    holder_->headersSet.clear();
    holder_->headers.reset();
    holder_->plain.reset();
    parts_.clear();
    selected_ = 0;
    holder_->message = Adopt(message);
    IndexParts();
}

void MimeMessage::IndexParts() const {
    parts_.clear();
    if (holder_->plain) {
        // Part 0 counts; it is made when it is first selected.
        parts_.push_back(nullptr);
        return;
    }
    if (holder_->headers) {
        parts_.push_back(holder_->headers.get());
        return;
    }
    GMimeMessage* message = holder_->message.get();
    if (!message) return;
    parts_.push_back(GMIME_OBJECT(message));
    GMimeObject* body = g_mime_message_get_mime_part(message);
    if (!body || !GMIME_IS_MULTIPART(body)) return;
    // Depth first without recursion, each container before its children.
    std::vector<std::pair<GMimeMultipart*, int>> stack{{GMIME_MULTIPART(body), 0}};
    while (!stack.empty()) {
        auto& [multipart, next] = stack.back();
        if (next >= g_mime_multipart_get_count(multipart)) {
            stack.pop_back();
            continue;
        }
        GMimeObject* child = g_mime_multipart_get_part(multipart, next++);
        if (!child) continue;
        parts_.push_back(child);
        if (GMIME_IS_MULTIPART(child)) stack.emplace_back(GMIME_MULTIPART(child), 0);
    }
    if (selected_ >= static_cast<std::int32_t>(parts_.size())) selected_ = 0;
}

GMimeObject* MimeMessage::Top() const {
    MakeHeaderObject();
    if (holder_->headers) return holder_->headers.get();
    return holder_->message ? GMIME_OBJECT(holder_->message.get()) : nullptr;
}

GMimeObject* MimeMessage::Selected() const {
    MakeHeaderObject();
    if (selected_ < 0 || selected_ >= static_cast<std::int32_t>(parts_.size())) return nullptr;
    return parts_[static_cast<std::size_t>(selected_)];
}

Result<void> MimeMessage::Parse(std::string_view raw) { return Parse(raw, nullptr); }

Result<void> MimeMessage::Parse(std::string_view raw, std::string* owner) {
    if (auto ready = Initialise(); !ready) return ready;
    if (raw.empty()) return MimeError(kErrorEmptyMessage);
    // The key, header rules and log lines need the top-level headers only, and parsing the body
    // is most of the cost of a message: the header block is parsed now, the whole text when first
    // needed. The parser ends the headers at the first empty line at the latest, so they come out
    // as from the whole text. A header block that the part limit could cut is parsed whole now.
    const std::size_t bodyStart = BodyStart(raw);
    if (bodyStart < raw.size() && DelimiterLines(raw.substr(0, bodyStart)) <= kMaxDelimiters) {
        // A plain block is read without GMime: a header object per header, made, decoded and
        // freed, had been most of the cost of a message in a check.
        auto plain = detail::ReadPlainHeaderBlock(raw.substr(0, bodyStart));
        GObjectPtr<GMimeObject> headers;
        if (!plain) {
            auto parsed = ParseHeaderBlock(raw.substr(0, bodyStart));
            if (!parsed) return parsed.GetError();
            headers = std::move(*parsed);
        }
        Reset(nullptr);
        holder_->headers = std::move(headers);
        holder_->plain = std::move(plain);
        // Last use of `raw`, which the move may leave pointing nowhere.
        holder_->unparsed.emplace(owner ? std::move(*owner) : std::string(raw));
        IndexParts();
        return {};
    }
    auto whole = ParseWhole(raw);
    if (!whole) return whole.GetError();
    Reset(whole->message.release());
    holder_->fullBody = std::move(whole->fullBody);
    holder_->partsLeftOut = whole->partsLeftOut;
    return {};
}

void MimeMessage::ParseBody() const {
    if (!holder_->unparsed) return;
    const std::string raw = std::move(*holder_->unparsed);
    holder_->unparsed.reset();
    auto whole = ParseWhole(raw);
    GObjectPtr<GMimeMessage> message;
    std::string fullBody;
    std::size_t partsLeftOut = 0;
    if (whole) {
        message = std::move(whole->message);
        fullBody = std::move(whole->fullBody);
        partsLeftOut = whole->partsLeftOut;
    } else if (auto headers = ParseText(raw.substr(0, BodyStart(raw)))) {
        // The header block parsed, so the whole text does too; were it not to, the message
        // keeps its headers and has no body.
        message = std::move(*headers);
    }
    if (!message) {
        if (holder_->plain) SetHeaderObject(raw);
        return;
    }
    GMimeObject* object = GMIME_OBJECT(message.get());
    for (const auto& [name, value] : holder_->headersSet) g_mime_object_set_header(object, name.c_str(), value.c_str(), "utf-8");
    holder_->headersSet.clear();
    holder_->headers.reset();
    holder_->plain.reset();
    holder_->message = std::move(message);
    holder_->fullBody = std::move(fullBody);
    holder_->partsLeftOut = partsLeftOut;
    IndexParts();
}

void MimeMessage::MakeHeaderObject() const {
    if (holder_->plain && holder_->unparsed) SetHeaderObject(*holder_->unparsed);
}

void MimeMessage::SetHeaderObject(std::string_view raw) const {
    holder_->plain.reset();
    // The block read plainly, so GMime reads it too; were it not to, part 0 would have no headers.
    if (auto headers = ParseHeaderBlock(raw.substr(0, BodyStart(raw)))) {
        GMimeObject* object = headers->get();
        for (const auto& [name, value] : holder_->headersSet) g_mime_object_set_header(object, name.c_str(), value.c_str(), "utf-8");
        holder_->headers = std::move(*headers);
    }
    IndexParts();
}

const std::vector<std::pair<std::string, std::string>>* MimeMessage::PlainHeaders(std::string_view name) const {
    if (!holder_->plain || selected_ != 0) return nullptr;
    for (const auto& set : holder_->headersSet) {
        if (EqualNoCase(set.first, name)) return nullptr;
    }
    return &*holder_->plain;
}

void MimeMessage::Prepare() {
    ParseBody();
    GMimeMessage* message = holder_->message.get();
    if (!message) return;
    std::unique_ptr<GDateTime, DateTimeUnref> now(g_date_time_new_now_local());
    if (now) g_mime_message_set_date(message, now.get());
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "localhost");
    std::unique_ptr<char, GFreeText> id(g_mime_utils_generate_message_id(host));
    if (id) g_mime_message_set_message_id(message, id.get());
    g_mime_object_set_header(GMIME_OBJECT(message), "MIME-Version", "1.0", nullptr);
}

Result<void> MimeMessage::SetHeader(std::wstring_view name, std::wstring_view value) {
    if (!holder_->plain && !Top()) return MimeError(kErrorInitialise);
    std::string narrowName = ToNarrow(name, CP_UTF8);
    if (!IsHeaderName(narrowName)) return MimeError(kErrorHeaderName);
    std::string narrowValue = ToNarrow(OneLine(value), CP_UTF8);
    if (holder_->plain) {
        // Set on the part when it is made; a check sets "QueueName" and mostly never reads it.
        holder_->headersSet.emplace_back(std::move(narrowName), std::move(narrowValue));
        return {};
    }
    g_mime_object_set_header(Top(), narrowName.c_str(), narrowValue.c_str(), "utf-8");
    if (holder_->unparsed) holder_->headersSet.emplace_back(narrowName, narrowValue);
    IndexParts();
    return {};
}

Result<void> MimeMessage::SetBodyText(std::wstring_view text) {
    ParseBody();
    GMimeMessage* message = holder_->message.get();
    if (!message) return MimeError(kErrorInitialise);
    holder_->fullBody.clear();
    const std::string body = NormaliseLineBreaks(ToNarrow(text, CP_UTF8));
    auto part = Adopt(g_mime_text_part_new_with_subtype("plain"));
    auto content = Adopt(g_mime_stream_mem_new_with_buffer(body.data(), body.size()));
    auto wrapper = Adopt(g_mime_data_wrapper_new_with_stream(content.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part.get()), wrapper.get());
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", "utf-8");
    g_mime_part_set_content_encoding(
        GMIME_PART(part.get()), g_mime_part_get_best_content_encoding(GMIME_PART(part.get()), GMIME_ENCODING_CONSTRAINT_7BIT));
    g_mime_message_set_mime_part(message, GMIME_OBJECT(part.get()));
    selected_ = 0;
    IndexParts();
    return {};
}

std::optional<std::wstring> MimeMessage::GetHeader(std::wstring_view name) const {
    const std::string narrow = ToNarrow(name, CP_UTF8);
    if (const auto* plain = PlainHeaders(narrow)) {
        const std::string* value = FindPlain(*plain, narrow);
        if (!value) return std::nullopt;
        return ToWide(*value, CP_UTF8);
    }
    GMimeHeader* header = FindHeader(Top(), narrow);
    if (!header) return std::nullopt;
    return ToWide(HeaderValue(header), CP_UTF8);
}

Result<void> MimeMessage::ExportToFile(std::wstring_view path) const {
    ParseBody();
    GMimeMessage* message = holder_->message.get();
    if (!message) return MimeError(kErrorExport);
    auto file = CreateFileStream(path);
    if (!file) return file.GetError();
    errno = 0;
    if (!WriteMessage(message, holder_->fullBody, file->get())) return FileError(kErrorWriteFile, FileFailureKind(errno));
    return FinishFile(file->get());
}

Result<std::string> MimeMessage::Export() const {
    ParseBody();
    GMimeMessage* message = holder_->message.get();
    auto memory = Adopt(g_mime_stream_mem_new());
    if (!message || !WriteMessage(message, holder_->fullBody, memory.get())) return MimeError(kErrorExport);
    return StreamBytes(memory.get());
}

Result<void> MimeMessage::ExportTo(int fd) const {
    ParseBody();
    GMimeMessage* message = holder_->message.get();
    if (!message) return MimeError(kErrorExport);
    auto file = Adopt(g_mime_stream_fs_new(fd));
    // The caller keeps the descriptor.
    g_mime_stream_fs_set_owner(GMIME_STREAM_FS(file.get()), FALSE);
    errno = 0;
    if (!WriteMessage(message, holder_->fullBody, file.get()) || g_mime_stream_flush(file.get()) != 0) {
        // The system's reason when a write failed (a full disk), else the library's.
        if (errno != 0) return fs::LastSystemError();
        return MimeError(kErrorWriteFile);
    }
    return {};
}

std::int32_t MimeMessage::GetPartCount() const {
    ParseBody();
    return static_cast<std::int32_t>(parts_.size());
}

std::size_t MimeMessage::PartsLeftUnread() const {
    ParseBody();
    return holder_->partsLeftOut;
}

Result<void> MimeMessage::SelectPart(std::int32_t index) {
    if (index != 0) ParseBody();
    if (index < 0 || index >= static_cast<std::int32_t>(parts_.size())) return MimeError(kErrorNoSuchPart);
    selected_ = index;
    return {};
}

std::vector<std::string> MimeMessage::GetPartHeaderNames() const {
    struct Named {
        gint64 offset;
        std::string name;
    };
    std::vector<Named> names;
    bool ordered = true;
    ForEachNamedHeader(Selected(), [&](GMimeHeader* header, const char* name) {
        const gint64 offset = g_mime_header_get_offset(header);
        if (offset < 0) ordered = false;
        names.push_back({offset, name});
    });
    // Part 0's own and content headers, back in the order in which they were written.
    if (ordered) {
        std::stable_sort(names.begin(), names.end(), [](const Named& a, const Named& b) { return a.offset < b.offset; });
    } else if (Selected() && Selected() == holder_->headers.get()) {
        // Part 0 of a parsed message lists its own headers before its body's.
        std::stable_partition(names.begin(), names.end(), [](const Named& n) { return !IsContentHeader(n.name); });
    }
    std::vector<std::string> result;
    result.reserve(names.size());
    for (auto& entry : names) result.push_back(std::move(entry.name));
    return result;
}

std::optional<std::string> MimeMessage::GetPartHeader(std::string_view name) const {
    if (const auto* plain = PlainHeaders(name)) {
        const std::string* value = FindPlain(*plain, name);
        if (!value) return std::nullopt;
        return *value;
    }
    GMimeHeader* header = FindHeader(Selected(), std::string(name));
    if (!header) return std::nullopt;
    return HeaderValue(header);
}

std::vector<std::pair<std::string, std::string>> MimeMessage::GetPartHeaderValues() const {
    // Every field with the value of the first field of its name (without case), as a look-up by name
    // answers. The first of each name is found through one index for the part: a message may carry
    // a hundred thousand fields, and a search per field made that quadratic.
    std::vector<std::pair<std::string, std::string>> values;
    std::unordered_map<std::string, std::size_t> firsts;
    std::string key;
    const auto add = [&](std::string_view name, const auto& valueOfFirst) {
        key.assign(name);
        for (char& c : key) c = g_ascii_tolower(c);
        const auto [first, isFirst] = firsts.try_emplace(key, values.size());
        std::string value = isFirst ? valueOfFirst() : values[first->second].second;
        values.emplace_back(std::string(name), std::move(value));
    };
    if (holder_->plain && holder_->headersSet.empty() && selected_ == 0) {
        values.reserve(holder_->plain->size());
        for (const auto& field : *holder_->plain) add(field.first, [&field] { return field.second; });
        return values;
    }
    ForEachNamedHeader(Selected(), [&](GMimeHeader* header, const char* name) {
        add(name, [&] { return *name ? HeaderValue(header) : std::string(); });
    });
    return values;
}

std::string MimeMessage::GetPartFileName() const {
    ParseBody();
    GMimeObject* object = ContentObject(Selected());
    if (!object) return std::string();
    std::string name;
    if (auto decoded = EncodedWordParameter(object, "Content-Disposition", "filename")) {
        name = std::move(*decoded);
    } else if (const char* read = g_mime_object_get_content_disposition_parameter(object, "filename")) {
        name = read;
    }
    if (!name.empty()) return name;
    if (auto decoded = EncodedWordParameter(object, "Content-Type", "name")) return std::move(*decoded);
    const char* read = g_mime_object_get_content_type_parameter(object, "name");
    return read ? std::string(read) : std::string();
}

Result<void> MimeMessage::SavePartContent(std::wstring_view path) const {
    ParseBody();
    GMimeObject* object = Selected();
    if (!object) return MimeError(kErrorNoSuchPart);
    auto file = CreateFileStream(path);
    if (!file) return file.GetError();
    errno = 0;
    if (!WriteContent(object, file->get())) return FileError(kErrorWriteFile, FileFailureKind(errno));
    return FinishFile(file->get());
}

Result<std::string> MimeMessage::GetPartText() const {
    ParseBody();
    GMimeObject* object = ContentObject(Selected());
    if (!Selected()) return MimeError(kErrorNoSuchPart);
    if (!object || GMIME_IS_MULTIPART(object)) return std::string();
    auto memory = Adopt(g_mime_stream_mem_new());
    if (!WriteContent(object, memory.get())) return MimeError(kErrorContent);
    const char* charset = GMIME_IS_PART(object) ? g_mime_object_get_content_type_parameter(object, "charset") : nullptr;
    return detail::ConvertToUtf8(StreamBytes(memory.get()), charset);
}

}  // namespace platform::mime
