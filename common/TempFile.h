#pragma once
#include <memory>
#include <string>
#include <string_view>

// A temporary file owned by an object: deleted (without reporting a failure) when the object goes.
class TempFile {
public:
    // A new empty file "tvtXXXXXX.tmp" (mode 0600) in GetTempFolder().
    TempFile();
    // A new empty file named after `fileName`, which may come from a message: only its safe last
    // component is used (SafeFileName). It stands alone in a new folder "tvtXXXXXX" (mode 0700) made
    // in `folder`, so that its name is never taken and a program handed the file sees the
    // attachment's own name (the print jobs are titled after it); the folder goes with the file.
    // Made exclusively (O_EXCL|O_NOFOLLOW, mode 0600). Throws the system-error Exception.
    TempFile(std::wstring_view folder, std::wstring_view fileName);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::wstring& GetPath() const { return path_; }

private:
    std::wstring path_;
    std::wstring folder_;  // the file's own folder, when it has one
};

// Keeps the file until the next DeleteDeferredTempFiles (the service's next one-minute tick); files
// still listed when the program ends are deleted then.
void DeferTempFileDeletion(std::shared_ptr<TempFile> file);
// Empties the list; every file only the list still held is deleted.
void DeleteDeferredTempFiles();

// The last component of a name from outside (after its last '/' or '\'), with control characters
// and the characters " * : < > ? | replaced by '_' and at most 200 bytes of UTF-8 (the extension
// kept; a print job's title holds 255). A name that is then empty, "." or ".." becomes "attachment".
std::wstring SafeFileName(std::wstring_view name);
