#pragma once
#include <filesystem>
#include <string>
#include <vector>

// POP3 deletions that the server has not confirmed yet. A POP3 server carries out DELE only when
// it confirms QUIT; a crash, a kill or a dropped connection before that leaves the message on the
// server. A deletion is added here once the message's delete action has run (so before DELE is
// sent) and taken out once a QUIT has been confirmed; an unconfirmed one is carried out again at
// the account's next check.
//
// The file sits beside the database of handled messages: one line per deletion, the account key,
// a space and the message's identifier, in UTF-8. A deletion is appended as one line; taking
// deletions out rewrites the list atomically, once at the end of a check. Every change is made
// under an exclusive lock on the file's name + ".lock", so that processes checking at the same
// time keep each other's entries.
// Failures throw the system-error Exception.
class PendingDeletions {
public:
    PendingDeletions();
    explicit PendingDeletions(std::filesystem::path file) : file_(std::move(file)) {}

    // The identifiers waiting for the account, each once, in the order they were added.
    std::vector<std::wstring> For(const std::wstring& accountKey) const;
    // Appends one.
    void Add(const std::wstring& accountKey, const std::wstring& uid);
    // Takes these out for the account; others stay.
    void Remove(const std::wstring& accountKey, const std::vector<std::wstring>& uids);
    // Puts the list on the disk, before the server is asked to carry its deletions out.
    void Sync() const;
    // Removes the temporary files of rewrites that a kill or crash cut short.
    void RemoveLeftovers() const;

private:
    struct Entry {
        std::wstring accountKey;
        std::wstring uid;
    };
    std::vector<Entry> Read() const;
    void Write(const std::vector<Entry>& entries) const;

    std::filesystem::path file_;
};
