#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// "printed.tvdb": the database of handled messages, a flat file of 516-byte records without a
// header. Record layout (little-endian, texts UTF-16LE, at most 63 units plus a zero unit):
//   0..127 message uid, 128..255 message key, 256..259 deleted flag (0 or 1),
//   260..387 account key (empty in legacy records: matches every account), 388..515 zero.
namespace db {
constexpr std::size_t kRecordSize = 516;
constexpr std::size_t kFieldSize = 128;
constexpr std::size_t kUidOffset = 0;
constexpr std::size_t kMessageKeyOffset = 128;
constexpr std::size_t kDeletedOffset = 256;
constexpr std::size_t kAccountKeyOffset = 260;
constexpr std::size_t kMaxFieldUnits = 63;

// The text stored for an identifier: itself when it fits a field, otherwise "#" and the MD5 of
// its UTF-8 form, so that long identifiers never collide by truncation.
std::wstring StoredIdentifier(std::wstring_view identifier);
}  // namespace db

// Every operation holds the file exclusively (platform::fs::LockedFile): another process that has
// it open makes the operation fail at once (system error, line 13) instead of waiting.
class PrintedMessageDatabase {
public:
    PrintedMessageDatabase();
    // A database at a path worked out once (a check, tests, benchmarks); the default is the data
    // folder's, found again for every operation.
    explicit PrintedMessageDatabase(std::filesystem::path path);
    ~PrintedMessageDatabase();
    PrintedMessageDatabase(PrintedMessageDatabase&&) noexcept;
    PrintedMessageDatabase& operator=(PrintedMessageDatabase&&) noexcept;

    // From the next Find, Add or MarkDeleted on, the file stays open and held until Release (or the
    // object's end), so that a run of operations opens and locks it once; meanwhile nobody else
    // can change it. Release lets go of it before work that may take long.
    void Hold();
    void Release();

    bool Find(std::wstring_view uid, std::wstring_view messageKey, std::wstring_view accountKey);
    void Add(std::wstring_view uid, std::wstring_view messageKey, std::wstring_view accountKey);
    // Throws "Unable to find record for deletion" when no record has the uid for the account.
    void MarkDeleted(std::wstring_view uid, std::wstring_view accountKey);
    // Takes back the record that Add made with these three texts, so that the message counts as
    // new again; nothing when there is none. The last record of the file takes its place.
    void Forget(std::wstring_view uid, std::wstring_view messageKey, std::wstring_view accountKey);
    // A line for the log when the file, as read now, has lost records (some overwritten, the last
    // one cut short, or fewer of them in the same file than when this process read it before) or
    // holds none although it is not new. Told once: a later call says nothing until the file is read
    // anew and found so.
    std::optional<std::wstring> TakeDamageReport();
    // Drops the records marked deleted, through "printed.tvdb.tmp" renamed over the database.
    void CompactDatabase();
    // Forgets every handled message; a failure (e.g. the file is in use) is not reported.
    void DeleteFile();
    // Imports "printed.lst" from the program's folder once, then deletes it.
    void ImportLegacyPrintedList();
    void ImportLegacyPrintedList(const std::filesystem::path& listPath);

    std::filesystem::path GetPath() const;

private:
    class HeldFile;
    // Runs `operation` (path, file) on the held file, or on the file opened for this call alone.
    template <typename Operation>
    auto WithFile(bool write, Operation operation);

    std::filesystem::path path_;
    std::string indexKey_;  // of path_, when given
    bool hold_ = false;
    std::unique_ptr<HeldFile> held_;
};

// The legacy list of handled messages: the program's folder + "/printed.lst".
std::filesystem::path GetLegacyListPath();
