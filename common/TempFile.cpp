/*
 * Makes temporary files that are deleted when their owning object is destroyed. A file either
 * stands alone in the temp folder or sits in a new private folder under a cleaned-up name from
 * outside. Shared pointers parked in a locked process-wide list keep files alive until the next
 * sweep empties it.
 */
#include "common/TempFile.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileSystem.h"

#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kMaxNameBytes = 200;
constexpr std::size_t kMaxExtension = 16;

// The list holds shared ownership, so a file outlives its other owners until the sweep. The mutex
// lets callers on several threads add files.
struct DeferredList {
    std::mutex lock;
    std::vector<std::shared_ptr<TempFile>> files;
};

DeferredList& Deferred() {
    static DeferredList list;
    return list;
}

bool Unsafe(wchar_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == L'"' || c == L'*' || c == L':' || c == L'<' ||
           c == L'>' || c == L'?' || c == L'|';
}

std::size_t Utf8Length(std::wstring_view text) { return ToNarrow(text, CP_UTF8).size(); }

// Cuts `text` to at most `bytes` bytes of UTF-8 without splitting a character. Counts from the
// front, so a name of any length from a message costs no more than the bytes kept.
std::wstring CutToBytes(std::wstring_view text, std::size_t bytes) {
    // kept counts the whole characters that fit; the character that overflows is not counted.
    // Example: 5 bytes over "aé€" keeps "aé" (1 + 2 bytes, where the € would make 6).
    std::size_t kept = 0;
    for (std::size_t used = 0; kept < text.size(); ++kept) {
        used += Utf8Length(text.substr(kept, 1));
        if (used > bytes) break;
    }
    return std::wstring(text.substr(0, kept));
}

}  // namespace

std::wstring SafeFileName(std::wstring_view name) {
    if (const auto separator = name.find_last_of(L"/\\"); separator != std::wstring_view::npos) {
        name.remove_prefix(separator + 1);
    }
    // Wide text may hold lone surrogates; the round trip turns them into U+FFFD.
    std::wstring safe = ToWide(ToNarrow(name, CP_UTF8), CP_UTF8);
    for (auto& c : safe) {
        if (Unsafe(c)) c = L'_';
    }
    if (Utf8Length(safe) > kMaxNameBytes) {
        const auto dot = safe.rfind(L'.');
        std::wstring extension;
        // The extension is kept only when it is at most 16 characters, dot included. Example: a
        // 300-character ASCII name ending ".pdf" becomes 196 characters of stem plus ".pdf", 200
        // bytes in all.
        if (dot != std::wstring::npos && safe.size() - dot <= kMaxExtension) extension = safe.substr(dot);
        safe = CutToBytes(safe.substr(0, safe.size() - extension.size()), kMaxNameBytes - Utf8Length(extension)) +
               extension;
    }
    if (safe.empty() || safe == L"." || safe == L"..") return L"attachment";
    return safe;
}

TempFile::TempFile() {
    path_ = WideFromPath(platform::fs::CreateUniqueFile(PathFromWide(GetTempFolder()), "tvt", ".tmp"));
}

TempFile::TempFile(std::wstring_view folder, std::wstring_view fileName) {
    const auto own = platform::fs::CreateUniqueFolder(PathFromWide(folder), "tvt");
    const std::wstring path = WideFromPath(own) + L"/" + SafeFileName(fileName);
    const auto created = platform::fs::CreateExclusive(PathFromWide(path));
    // The folder just made is removed again, so a failure leaves nothing behind.
    if (!created) {
        [[maybe_unused]] const auto removed = platform::fs::RemoveEmptyFolder(own);
        throw Exception(created.GetError(), TV_HERE);
    }
    path_ = path;
    folder_ = WideFromPath(own);
}

TempFile::~TempFile() {
    // The file goes first, because RemoveEmptyFolder only removes the folder once it is empty.
    [[maybe_unused]] const auto removed = platform::fs::RemoveFile(PathFromWide(path_));
    if (!folder_.empty()) {
        [[maybe_unused]] const auto gone = platform::fs::RemoveEmptyFolder(PathFromWide(folder_));
    }
}

void DeferTempFileDeletion(std::shared_ptr<TempFile> file) {
    auto& list = Deferred();
    const std::lock_guard guard(list.lock);
    list.files.push_back(std::move(file));
}

void DeleteDeferredTempFiles() {
    // Swapping under the lock takes the whole list in one step; the files are released when this
    // vector leaves scope.
    std::vector<std::shared_ptr<TempFile>> files;
    {
        auto& list = Deferred();
        const std::lock_guard guard(list.lock);
        files.swap(list.files);
    }
    // The files go here, outside the lock.
}
