#include "service/accounts/PrintedMessageDatabase.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "common/MD5.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/LockedFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// Database errors name the source "db" with fixed line numbers, which support texts refer to;
// the names below keep them in one place.
namespace {

constexpr wchar_t kDatabaseSource[] = L"db";
constexpr std::uint32_t kLineOpen = 13;
constexpr std::uint32_t kLineSeekEnd = 21;
constexpr std::uint32_t kLineWrite = 50;
constexpr std::uint32_t kLineRead = 59;
constexpr std::uint32_t kLineNotFound = 131;
constexpr std::uint32_t kLineReplace = 162;

[[noreturn]] void ThrowErrno(std::uint32_t error, std::uint32_t line) { throw Exception(error, line, kDatabaseSource); }

void CheckFileStep(const platform::Result<void>& done, std::uint32_t line) {
    if (!done) ThrowErrno(done.GetError().code, line);
}

namespace fs = platform::fs;

// The database file held for one operation; its failures become the database's exceptions.
class DatabaseFile {
public:
    using Access = fs::LockedFile::Access;

    DatabaseFile(const std::filesystem::path& path, Access access) : file_(Open(path, access)) {}

    const fs::FileStatus& Status() const { return file_.Status(); }
    std::uint64_t Size() const { return file_.Status().size; }
    void RefreshStatus() { CheckFileStep(file_.RefreshStatus(), kLineRead); }
    // Reads up to count bytes at offset; the number read (0 at the end).
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
        const auto got = file_.ReadAt(offset, buffer, count);
        if (!got) ThrowErrno(got.GetError().code, kLineRead);
        return *got;
    }
    void WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) {
        CheckFileStep(file_.WriteAt(offset, buffer, count), kLineWrite);
    }
    // Cuts a torn last record away.
    void Truncate(std::uint64_t size) { CheckFileStep(file_.Truncate(size), kLineSeekEnd); }

private:
    static fs::LockedFile Open(const std::filesystem::path& path, Access access) {
        auto file = fs::LockedFile::Open(path, access, 0660);
        if (!file) ThrowErrno(file.GetError().code, kLineOpen);
        return std::move(*file);
    }

    fs::LockedFile file_;
};

// ---- fields -------------------------------------------------------------------------------

// The bytes of a field's text: UTF-16LE up to (not including) the first zero unit.
std::string_view FieldText(const char* record, std::size_t offset) {
    const char* field = record + offset;
    std::size_t length = 0;
    while (length + 1 < db::kFieldSize && (field[length] != 0 || field[length + 1] != 0)) length += 2;
    if (length + 1 >= db::kFieldSize) length = db::kFieldSize;  // no terminator: a damaged field, taken whole
    return std::string_view(field, length);
}

std::string EncodeField(std::wstring_view identifier) {
    // Encoded once: an identifier that fits, as nearly all do, is stored as it is.
    std::string bytes = EncodeUtf16LE(identifier.substr(0, identifier.find(L'\0')));
    if (bytes.size() / 2 <= db::kMaxFieldUnits) return bytes;
    return EncodeUtf16LE(db::StoredIdentifier(identifier));
}

std::uint32_t DeletedFlag(const char* record) {
    const auto* p = reinterpret_cast<const unsigned char*>(record + db::kDeletedOffset);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// ---- index --------------------------------------------------------------------------------
//
// Every operation scans the whole file in principle. To keep the cost per message flat, each
// process keeps an index of the file it last saw (by device, inode, size and change times):
// hashes of (account, uid) and (account, message key) to record offsets. Any change by another
// process changes the identity, and the index is rebuilt from the file; hits are confirmed
// against the record on disk, so the index never changes an answer.

enum class FieldKind : unsigned char { Uid = 'u', Key = 'k' };

std::uint64_t Hash(FieldKind kind, std::string_view account, std::string_view value) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](unsigned char byte) {
        h ^= byte;
        h *= 0x100000001b3ull;
    };
    mix(static_cast<unsigned char>(kind));
    mix(static_cast<unsigned char>(account.size()));
    for (const char c : account) mix(static_cast<unsigned char>(c));
    for (const char c : value) mix(static_cast<unsigned char>(c));
    return h;
}

struct Index {
    bool valid = false;
    fs::FileStatus identity;
    // Whole records in the file.
    std::uint64_t records = 0;
    std::unordered_multimap<std::uint64_t, std::uint64_t> offsets;
    // What was found wrong with the file when it was read, until it is told (TakeDamageReport).
    std::wstring damage;

    void AddRecord(const char* record, std::uint64_t offset) {
        const std::string_view account = FieldText(record, db::kAccountKeyOffset);
        offsets.emplace(Hash(FieldKind::Uid, account, FieldText(record, db::kUidOffset)), offset);
        offsets.emplace(Hash(FieldKind::Key, account, FieldText(record, db::kMessageKeyOffset)), offset);
        ++records;
    }
};

// Whether a text field holds a text that the writer can have written: a zero unit within the
// field, only zero units after it, and (unless `mayBeEmpty`) something before it.
bool IsWrittenField(const char* record, std::size_t offset, bool mayBeEmpty) {
    const std::string_view text = FieldText(record, offset);
    if (text.size() >= db::kFieldSize || (text.empty() && !mayBeEmpty)) return false;
    const char* field = record + offset;
    return std::all_of(field + text.size(), field + db::kFieldSize, [](char byte) { return byte == 0; });
}

// Whether 516 bytes can be a record that this program (or an older version) wrote: a uid and a
// message key, an account key of 32 lower-case hexadecimal digits or none (a legacy record), a
// deleted flag of 0 or 1, and zeros in the reserved bytes. Bytes overwritten by anything else
// hardly ever pass.
bool IsWrittenRecord(const char* record) {
    if (DeletedFlag(record) > 1) return false;
    if (!std::all_of(record + db::kAccountKeyOffset + db::kFieldSize, record + db::kRecordSize,
                     [](char byte) { return byte == 0; })) {
        return false;
    }
    if (!IsWrittenField(record, db::kUidOffset, false) || !IsWrittenField(record, db::kMessageKeyOffset, false) ||
        !IsWrittenField(record, db::kAccountKeyOffset, true)) {
        return false;
    }
    const std::string_view account = FieldText(record, db::kAccountKeyOffset);
    if (account.empty()) return true;
    if (account.size() != 64) return false;
    for (std::size_t i = 0; i < account.size(); i += 2) {
        const char c = account[i];
        if (account[i + 1] != 0 || !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::mutex gIndexMutex;
std::map<std::string, Index> gIndexes;

// Records read or written in one call: 66 KB, few calls for a large file without a megabyte of
// peak memory for a moment (the service is to stay small).
constexpr std::size_t kRecordsPerBlock = 128;

// Reads the whole records of the file in blocks; `visit` gets each record and its offset.
template <typename Visit>
void ForEachRecord(DatabaseFile& file, Visit visit) {
    const std::uint64_t whole = file.Size() - file.Size() % db::kRecordSize;
    std::vector<char> block(db::kRecordSize * kRecordsPerBlock);
    for (std::uint64_t offset = 0; offset < whole;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), whole - offset));
        const std::size_t got = file.ReadAt(offset, block.data(), want);
        if (got < db::kRecordSize) break;  // the file shrank under us; stop at what was read
        const std::size_t records = got / db::kRecordSize;
        for (std::size_t i = 0; i < records; ++i) visit(block.data() + i * db::kRecordSize, offset + i * db::kRecordSize);
        offset += records * db::kRecordSize;
    }
}

std::string IndexKey(const std::filesystem::path& path) { return path.lexically_normal().string(); }

// The index of the file as it is now, and what is wrong with it: records that cannot be records,
// a last record cut short, and (measured against `previous`, the index of the same file when this
// process last read it) records gone without a compaction.
Index ReadIndex(DatabaseFile& file, const Index& previous, const std::filesystem::path& path) {
    Index index;
    std::uint64_t damaged = 0;
    ForEachRecord(file, [&](const char* record, std::uint64_t offset) {
        if (!IsWrittenRecord(record)) ++damaged;
        index.AddRecord(record, offset);
    });
    index.identity = file.Status();
    index.valid = true;

    const auto records = [](std::uint64_t count) {
        return std::to_wstring(count) + (count == 1 ? L" record" : L" records");
    };
    std::vector<std::wstring> findings;
    if (damaged > 0) {
        findings.push_back(std::to_wstring(damaged) + L" of its " + records(index.records) +
                           (damaged == 1 ? L" is overwritten" : L" are overwritten"));
    }
    const std::uint64_t cut = index.identity.size % db::kRecordSize;
    if (cut != 0) findings.push_back(L"its last record is cut short after " + std::to_wstring(cut) + L" bytes");
    // A compaction writes a new file: the same file with fewer records was cut short or emptied
    // (or deleted by a newcheck and made again under the same number).
    const std::uint64_t held = index.records + (cut != 0 ? 1 : 0);
    if (previous.valid && previous.identity.IsSameFile(index.identity) && held < previous.records) {
        findings.push_back(L"it holds " + records(previous.records - held) +
                           L" fewer than when it was last read, without a compaction");
    }
    const std::wstring name = L"The database of handled messages " + ToWide(path.string(), CP_UTF8);
    if (!findings.empty()) {
        std::wstring text = name + L" has lost records: ";
        for (std::size_t i = 0; i < findings.size(); ++i) text += (i == 0 ? L"" : L"; ") + findings[i];
        const std::uint64_t read = index.records - damaged;
        index.damage = text + L". " + records(read) + (read == 1 ? L" was read" : L" were read") +
                       L"; a message whose record was lost is handled again";
    } else if (index.records == 0) {
        // New, emptied or deleted: whichever, the mail on the server is new to it.
        index.damage = name + L" is empty: 0 records were read, and every message is handled as new";
    }
    return index;
}

Index& CurrentIndex(const std::string& key, DatabaseFile& file) {
    Index& index = gIndexes[key];
    if (index.valid && index.identity.IsSameVersion(file.Status())) return index;
    index = ReadIndex(file, index, key);
    return index;
}

void Remember(Index& index, DatabaseFile& file) {
    file.RefreshStatus();
    index.identity = file.Status();
}

struct Record {
    char bytes[db::kRecordSize];
};

bool ReadRecord(DatabaseFile& file, std::uint64_t offset, Record& record) {
    return file.ReadAt(offset, record.bytes, db::kRecordSize) == db::kRecordSize;
}

bool AccountMatches(const Record& record, std::string_view account) {
    const std::string_view stored = FieldText(record.bytes, db::kAccountKeyOffset);
    return stored.empty() || stored == account;
}

// Offsets of the records whose `kind` field may equal `value` for the account (legacy records
// included); candidates only, to be confirmed against the record.
std::vector<std::uint64_t> Candidates(const Index& index, FieldKind kind, std::string_view account,
                                      std::string_view value) {
    std::vector<std::uint64_t> result;
    const auto collect = [&](std::string_view acc) {
        const auto [first, last] = index.offsets.equal_range(Hash(kind, acc, value));
        for (auto it = first; it != last; ++it) result.push_back(it->second);
    };
    collect(account);
    if (!account.empty()) collect({});
    return result;
}

bool FindIn(DatabaseFile& file, const Index& index, std::string_view uid, std::string_view key,
            std::string_view account) {
    Record record;
    for (const auto& [kind, value, offset] :
         {std::tuple{FieldKind::Uid, uid, db::kUidOffset}, std::tuple{FieldKind::Key, key, db::kMessageKeyOffset}}) {
        for (const std::uint64_t candidate : Candidates(index, kind, account, value)) {
            if (ReadRecord(file, candidate, record) && AccountMatches(record, account) &&
                FieldText(record.bytes, offset) == value) {
                return true;
            }
        }
    }
    return false;
}

void CopyField(Record& record, std::size_t offset, const std::string& bytes) {
    std::memcpy(record.bytes + offset, bytes.data(), std::min(bytes.size(), db::kFieldSize - 2));
}

}  // namespace

// ---- identifiers ----------------------------------------------------------------------------

std::wstring db::StoredIdentifier(std::wstring_view identifier) {
    identifier = identifier.substr(0, identifier.find(L'\0'));
    if (EncodeUtf16LE(identifier).size() / 2 <= kMaxFieldUnits) return std::wstring(identifier);
    return L"#" + MD5HexDigest(ToNarrow(identifier, CP_UTF8));
}

// ---- PrintedMessageDatabase -------------------------------------------------------------------

PrintedMessageDatabase::PrintedMessageDatabase(std::filesystem::path path)
    : path_(std::move(path)), indexKey_(IndexKey(path_)) {}

std::filesystem::path PrintedMessageDatabase::GetPath() const {
    return path_.empty() ? PathFromWide(GetDatabasePath()) : path_;
}

// A file held across operations (Hold): opened for reading and writing once, and thus never
// changed by anyone else until it is closed.
class PrintedMessageDatabase::HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& path) : file(path, DatabaseFile::Access::ReadWrite) {}
    DatabaseFile file;
};

PrintedMessageDatabase::PrintedMessageDatabase() = default;
PrintedMessageDatabase::~PrintedMessageDatabase() = default;
PrintedMessageDatabase::PrintedMessageDatabase(PrintedMessageDatabase&&) noexcept = default;
PrintedMessageDatabase& PrintedMessageDatabase::operator=(PrintedMessageDatabase&&) noexcept = default;

void PrintedMessageDatabase::Hold() { hold_ = true; }

void PrintedMessageDatabase::Release() {
    std::lock_guard lock(gIndexMutex);
    hold_ = false;
    held_.reset();
}

template <typename Operation>
auto PrintedMessageDatabase::WithFile(bool write, Operation operation) {
    // A fixed path is used where it is kept: a copy of it cost more than the look-up's reading.
    std::filesystem::path found;
    const std::filesystem::path& path = path_.empty() ? (found = GetPath()) : path_;
    // A fixed path's index key is worked out once: normalising it cost more than the look-up.
    const std::string key = path_.empty() ? IndexKey(path) : indexKey_;
    std::lock_guard lock(gIndexMutex);
    if (hold_) {
        if (!held_) held_ = std::make_unique<HeldFile>(path);
        return operation(key, held_->file);
    }
    DatabaseFile file(path, write ? DatabaseFile::Access::ReadWrite : DatabaseFile::Access::Read);
    return operation(key, file);
}

bool PrintedMessageDatabase::Find(std::wstring_view uid, std::wstring_view messageKey, std::wstring_view accountKey) {
    const std::string u = EncodeField(uid), k = EncodeField(messageKey), a = EncodeField(accountKey);
    return WithFile(false, [&](const std::string& key, DatabaseFile& file) {
        return FindIn(file, CurrentIndex(key, file), u, k, a);
    });
}

void PrintedMessageDatabase::Add(std::wstring_view uid, std::wstring_view messageKey, std::wstring_view accountKey) {
    const std::string u = EncodeField(uid), k = EncodeField(messageKey), a = EncodeField(accountKey);
    // Look-up and append under one hold of the file, so nobody adds the same message in between.
    WithFile(true, [&](const std::string& key, DatabaseFile& file) {
        Index& index = CurrentIndex(key, file);
        if (FindIn(file, index, u, k, a)) return;

        Record record{};
        CopyField(record, db::kUidOffset, u);
        CopyField(record, db::kMessageKeyOffset, k);
        CopyField(record, db::kAccountKeyOffset, a);
        // A record torn by a crash during an earlier append is cut away, so this one stays aligned.
        const std::uint64_t end = file.Size() - file.Size() % db::kRecordSize;
        if (end != file.Size()) file.Truncate(end);
        file.WriteAt(end, record.bytes, db::kRecordSize);
        index.AddRecord(record.bytes, end);
        Remember(index, file);
    });
}

void PrintedMessageDatabase::Forget(std::wstring_view uid, std::wstring_view messageKey, std::wstring_view accountKey) {
    const std::string u = EncodeField(uid), k = EncodeField(messageKey), a = EncodeField(accountKey);
    WithFile(true, [&](const std::string& key, DatabaseFile& file) {
        Index& index = CurrentIndex(key, file);
        // The last record in file order with exactly these three texts: the one added last.
        std::uint64_t found = UINT64_MAX;
        Record record;
        for (const std::uint64_t candidate : Candidates(index, FieldKind::Uid, a, u)) {
            if ((found == UINT64_MAX || candidate > found) && ReadRecord(file, candidate, record) &&
                FieldText(record.bytes, db::kAccountKeyOffset) == a && FieldText(record.bytes, db::kUidOffset) == u &&
                FieldText(record.bytes, db::kMessageKeyOffset) == k) {
                found = candidate;
            }
        }
        if (found == UINT64_MAX) return;
        // The last whole record takes its place and the file is cut by one record: no byte more on
        // a disk that may be full, and a crash in between leaves a record twice, never a torn one.
        const std::uint64_t last = file.Size() - file.Size() % db::kRecordSize - db::kRecordSize;
        if (found != last) {
            if (!ReadRecord(file, last, record)) ThrowErrno(EIO, kLineRead);
            file.WriteAt(found, record.bytes, db::kRecordSize);
        }
        file.Truncate(last);
        // Read afresh: offsets have moved. Our own change is no damage.
        Index fresh = ReadIndex(file, Index{}, key);
        fresh.damage.clear();
        index = std::move(fresh);
    });
}

std::optional<std::wstring> PrintedMessageDatabase::TakeDamageReport() {
    // A file that this call makes is new, not emptied.
    const bool isNew = !fs::EntryExists(GetPath());
    return WithFile(false, [isNew](const std::string& key, DatabaseFile& file) -> std::optional<std::wstring> {
        Index& index = CurrentIndex(key, file);
        std::wstring damage = std::exchange(index.damage, std::wstring());
        if (damage.empty() || (isNew && index.records == 0)) return std::nullopt;
        return damage;
    });
}

void PrintedMessageDatabase::MarkDeleted(std::wstring_view uid, std::wstring_view accountKey) {
    const std::string u = EncodeField(uid), a = EncodeField(accountKey);
    WithFile(true, [&](const std::string& key, DatabaseFile& file) {
        Index& index = CurrentIndex(key, file);

        // The first record in file order with this uid for the account (or a legacy record).
        std::uint64_t first = UINT64_MAX;
        Record record;
        for (const std::uint64_t candidate : Candidates(index, FieldKind::Uid, a, u)) {
            if (candidate < first && ReadRecord(file, candidate, record) && AccountMatches(record, a) &&
                FieldText(record.bytes, db::kUidOffset) == u) {
                first = candidate;
            }
        }
        if (first == UINT64_MAX) throw Exception(L"Unable to find record for deletion", kLineNotFound, kDatabaseSource);
        // Only the flag changes; writing just its four bytes cannot tear the record's texts.
        const unsigned char deleted[4] = {1, 0, 0, 0};
        file.WriteAt(first + db::kDeletedOffset, deleted, sizeof deleted);
        Remember(index, file);
    });
}

void PrintedMessageDatabase::CompactDatabase() {
    Release();
    const auto path = GetPath();
    std::lock_guard lock(gIndexMutex);
    DatabaseFile database(path, DatabaseFile::Access::Read);

    // The new file takes the database's owner and permissions, and is held like the database, so
    // that after the rename nobody slips in before we are done. A file of that name left by an
    // interrupted compaction is only a partial copy; the database is intact.
    fs::FileReplacement::Options options;
    options.temporaryName = path.filename().string() + ".tmp";
    options.permissions = 0660;
    options.keepAccess = true;
    options.keepOwner = true;
    options.locked = true;
    auto replacement = fs::FileReplacement::Begin(path, options);
    if (!replacement) ThrowErrno(replacement.GetError().code, kLineOpen);

    Index compacted;
    std::string pending;
    std::uint64_t written = 0;
    const auto flush = [&] {
        CheckFileStep(replacement->Write(pending), kLineWrite);
        pending.clear();
    };
    ForEachRecord(database, [&](const char* record, std::uint64_t) {
        if (DeletedFlag(record) != 0) return;
        pending.append(record, db::kRecordSize);
        compacted.AddRecord(record, written);
        written += db::kRecordSize;
        if (pending.size() >= db::kRecordSize * kRecordsPerBlock) flush();
    });
    flush();
    CheckFileStep(replacement->Sync(), kLineWrite);
    // The new file replaces the old one in one step: a crash leaves one or the other, whole.
    CheckFileStep(replacement->Commit(), kLineReplace);

    Index& index = gIndexes[IndexKey(path)];
    if (const auto status = replacement->Status()) {
        compacted.identity = *status;
        compacted.valid = true;
        index = std::move(compacted);
    } else {
        index = Index{};
    }
}

void PrintedMessageDatabase::DeleteFile() {
    Release();
    const auto path = GetPath();
    std::lock_guard lock(gIndexMutex);
    // A file that another process holds is not deleted under it; the caller is not told.
    const auto fd = fs::OpenForReading(path);
    if (!fd || !fs::Lock(fd->Get(), fs::LockMode::ExclusiveNow)) return;
    [[maybe_unused]] const auto removed = fs::RemoveFile(path);
    gIndexes.erase(IndexKey(path));
}

void PrintedMessageDatabase::ImportLegacyPrintedList() { ImportLegacyPrintedList(GetLegacyListPath()); }

void PrintedMessageDatabase::ImportLegacyPrintedList(const std::filesystem::path& listPath) {
    const auto read = fs::ReadWholeFile(listPath);
    if (!read) return;
    const std::string& bytes = *read;
    // Written by older versions in the system's 8-bit code page; UTF-8 when it is valid UTF-8.
    const unsigned codePage = IsValidUtf8(bytes) ? CP_UTF8 : CP_LATIN1;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A blank line is no identifier; stored, it would match every message without a uid.
        if (!line.empty()) {
            const std::wstring id = ToWide(line, codePage);
            Add(id, id, L"");
        }
        start = end + 1;
    }
    [[maybe_unused]] const auto removed = fs::RemoveFile(listPath);
}

std::filesystem::path GetLegacyListPath() { return PathFromWide(GetModuleFolder()) / "printed.lst"; }
