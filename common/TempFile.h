#pragma once
#include <memory>
#include <string>
#include <string_view>

// A temporary file owned by an object: deleted (without reporting a failure) when the object goes.
class TempFile {
public:
    // A new empty file "tvtXXXXXX.tmp" (mode 0600) in GetTempFolder().
    TempFile();
    // A new empty file in `folder` (a trailing '/' is optional) named after `fileName`, which may come
    // from a message: only its safe last component is used (SafeFileName). When that name is taken
    // the file is "1_" + name, "2_" + name and so on. Made exclusively (O_EXCL|O_NOFOLLOW, mode
    // 0600), so an existing file or link is never reused. Throws the system-error Exception.
    TempFile(std::wstring_view folder, std::wstring_view fileName);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::wstring& GetPath() const { return path_; }

private:
    std::wstring path_;
};

// Keeps the file until the next DeleteDeferredTempFiles (the service's next one-minute tick); files
// still listed when the program ends are deleted then.
void DeferTempFileDeletion(std::shared_ptr<TempFile> file);
// Empties the list; every file only the list still held is deleted.
void DeleteDeferredTempFiles();

// The last component of a name from outside (after its last '/' or '\'), with control characters
// and the characters " * : < > ? | replaced by '_' and at most 200 bytes of UTF-8 (the extension
// kept). A name that is then empty, "." or ".." becomes "attachment".
std::wstring SafeFileName(std::wstring_view name);
