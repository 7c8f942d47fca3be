#include "service/accounts/PendingDeletions.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileReplacement.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>

namespace fs = platform::fs;

namespace {

// Far more than any real backlog; a larger file is damaged, not a list.
constexpr std::size_t kMaxFileSize = 16u * 1024u * 1024u;

// Held for every change of the list: a manual check in another process may change it beside the
// service, and without the lock a rewrite could put back a list that lacks the other's change (a
// line appended meanwhile to the file it replaces forgotten, or a deletion taken back carried out
// after all).
fs::UniqueFd LockList(const std::filesystem::path& file) {
    const auto path = std::filesystem::path(file) += ".lock";
    auto fd = fs::OpenLockFile(path, 0660);
    if (!fd) throw Exception(fd.GetError(), TV_HERE);
    // A holder in another process must not stall the check: it ends with the text instead, and as
    // the environment's failure it ends the account's check there, after this one wait.
    if (auto locked = fs::LockWithin(fd->Get(), fs::LockMode::Exclusive, fs::kLongestLockWait, path); !locked) {
        const platform::Error& error = locked.GetError();
        if (error.code == ETIMEDOUT) throw Exception(ToWide(error.text, CP_UTF8), TV_HERE).SetKind(error.kind);
        throw Exception(error, TV_HERE);
    }
    return std::move(*fd);
}

// "<file>.XXXXXX", the name a rewrite gives its temporary file.
constexpr char kTemporarySuffix[] = ".XXXXXX";

}  // namespace

PendingDeletions::PendingDeletions() : file_(PathFromWide(GetDatabasePath() + L".pending")) {}

std::vector<PendingDeletions::Entry> PendingDeletions::Read() const {
    auto text = fs::ReadWholeFile(file_, kMaxFileSize, fs::Links::Refuse);
    if (!text) {
        if (text.GetError().code == ENOENT) return {};
        throw Exception(text.GetError().code, TV_HERE);
    }
    std::vector<Entry> entries;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = text->find('\n', start);
        // A line without its end was cut short by a crash: a uid cut short could name another
        // message, so it is dropped (and cut off by the next Add).
        if (end == std::string::npos) break;
        const std::string_view line(text->data() + start, end - start);
        start = end + 1;
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos || space == 0 || space + 1 == line.size()) continue;
        entries.push_back({ToWide(line.substr(0, space), CP_UTF8), ToWide(line.substr(space + 1), CP_UTF8)});
    }
    return entries;
}

void PendingDeletions::Write(const std::vector<Entry>& entries) const {
    if (entries.empty()) {
        if (auto removed = fs::RemoveFile(file_); !removed) throw Exception(removed.GetError().code, TV_HERE);
        return;
    }
    std::string text;
    for (const Entry& entry : entries) {
        text += ToNarrow(entry.accountKey, CP_UTF8);
        text += ' ';
        text += ToNarrow(entry.uid, CP_UTF8);
        text += '\n';
    }
    fs::FileReplacement::Options options;
    options.temporaryName = file_.filename().string() + kTemporarySuffix;
    options.permissions = 0660;
    if (auto done = fs::ReplaceFileAtomically(file_, text, options); !done) throw Exception(done.GetError().code, TV_HERE);
}

std::vector<std::wstring> PendingDeletions::For(const std::wstring& accountKey) const {
    std::vector<std::wstring> uids;
    for (Entry& entry : Read()) {
        if (entry.accountKey == accountKey && std::find(uids.begin(), uids.end(), entry.uid) == uids.end()) {
            uids.push_back(std::move(entry.uid));
        }
    }
    return uids;
}

// One line appended, not the list rewritten: a check that deletes thousands of messages would
// otherwise write the growing list, and flush it twice, for each of them.
void PendingDeletions::Add(const std::wstring& accountKey, const std::wstring& uid) {
    const auto lock = LockList(file_);
    const std::string line = ToNarrow(accountKey, CP_UTF8) + ' ' + ToNarrow(uid, CP_UTF8);
    if (auto appended = fs::AppendLine(file_, line, 0660); !appended) {
        throw Exception(appended.GetError(), TV_HERE);
    }
}

void PendingDeletions::Remove(const std::wstring& accountKey, const std::vector<std::wstring>& uids) {
    // Nothing to take out needs no lock, which another process may be holding.
    if (uids.empty()) return;
    const auto lock = LockList(file_);
    auto entries = Read();
    const auto before = entries.size();
    std::erase_if(entries, [&](const Entry& entry) {
        return entry.accountKey == accountKey && std::find(uids.begin(), uids.end(), entry.uid) != uids.end();
    });
    if (entries.size() != before) Write(entries);
}

void PendingDeletions::Sync() const {
    if (auto synced = fs::SyncFile(file_); !synced) throw Exception(synced.GetError().code, TV_HERE);
}

// Under the lock, so that a rewrite in progress in another process keeps its file.
void PendingDeletions::RemoveLeftovers() const {
    std::error_code error;
    if (!std::filesystem::is_directory(file_.parent_path(), error)) return;
    const auto lock = LockList(file_);
    const std::string prefix = file_.filename().string() + '.';
    const std::size_t length = prefix.size() + std::size(kTemporarySuffix) - 2;
    for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != length || !name.starts_with(prefix)) continue;
        const bool madeUnique = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                                            [](unsigned char c) { return std::isalnum(c) != 0; });
        if (!madeUnique) continue;
        if (auto removed = fs::RemoveFile(entry.path()); !removed) throw Exception(removed.GetError().code, TV_HERE);
    }
    if (error) throw Exception(static_cast<std::uint32_t>(error.value()), TV_HERE);
}
