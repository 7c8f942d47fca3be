#include "service/PendingDeletions.h"

#include "common/Exception.h"
#include "common/Files.h"
#include "common/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileReplacement.h"

#include <algorithm>
#include <cerrno>

namespace fs = platform::fs;

namespace {

// Far more than any real backlog; a larger file is damaged, not a list.
constexpr std::size_t kMaxFileSize = 16u * 1024u * 1024u;

// Held while the list is read, changed and written again: a manual check in another process may
// change it beside the service, and without the lock either could write back a list that lacks
// the other's change (a deletion forgotten, or one taken back carried out after all).
fs::UniqueFd LockList(const std::filesystem::path& file) {
    auto fd = fs::OpenLockFile(std::filesystem::path(file) += ".lock", 0660);
    if (!fd) throw Exception(fd.GetError().code, TV_HERE);
    if (auto locked = fs::Lock(fd->Get(), fs::LockMode::Exclusive); !locked) throw Exception(locked.GetError().code, TV_HERE);
    return std::move(*fd);
}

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
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();  // a torn last line: taken as it stands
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
    options.temporaryName = file_.filename().string() + ".XXXXXX";
    options.permissions = 0660;
    if (auto done = fs::ReplaceFileAtomically(file_, text, options); !done) throw Exception(done.GetError().code, TV_HERE);
}

std::vector<std::wstring> PendingDeletions::For(const std::wstring& accountKey) const {
    std::vector<std::wstring> uids;
    for (Entry& entry : Read()) {
        if (entry.accountKey == accountKey) uids.push_back(std::move(entry.uid));
    }
    return uids;
}

void PendingDeletions::Add(const std::wstring& accountKey, const std::wstring& uid) {
    const auto lock = LockList(file_);
    auto entries = Read();
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.accountKey == accountKey && entry.uid == uid;
    });
    if (known) return;
    entries.push_back({accountKey, uid});
    Write(entries);
}

void PendingDeletions::Remove(const std::wstring& accountKey, const std::vector<std::wstring>& uids) {
    const auto lock = LockList(file_);
    auto entries = Read();
    const auto before = entries.size();
    std::erase_if(entries, [&](const Entry& entry) {
        return entry.accountKey == accountKey && std::find(uids.begin(), uids.end(), entry.uid) != uids.end();
    });
    if (entries.size() != before) Write(entries);
}
