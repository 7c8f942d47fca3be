#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tvtest {

// A private platform root (TAVREL_ROOT) for one test, removed with the object.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// A fresh empty folder under /tmp, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// TZ set for one test; the machine's zone comes back with the object's end.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone);
    ~ZoneScope();
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> previous_;
};

std::filesystem::path SourcePath(const std::string& relative);   // in the source tree
std::filesystem::path BinaryPath(const std::string& relative);   // in the build tree
std::filesystem::path TestProgram(const std::string& name);      // a helper program of the tests

// Value of an environment variable exported by scripts/with-peers.sh; fails the test when the
// peers are not running.
std::string PeerSetting(const char* name);

}  // namespace tvtest
