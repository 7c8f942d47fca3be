#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// The fixed version record of a program file: four 16-bit numbers in two 32-bit words.
struct FixedFileInfo {
    std::uint32_t fileVersionMS = 0;     // major << 16 | minor
    std::uint32_t fileVersionLS = 0;     // third << 16 | build
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
};

// The version of one of the system's program files. The numbers are compiled into every
// program from the project's version; the file must exist.
class VersionInfo {
public:
    explicit VersionInfo(std::wstring path);

    // Throws the system-error Exception when the file does not exist.
    FixedFileInfo GetFixedFileInfo() const;
    std::int32_t GetBuildNumber() const;
    std::int32_t GetMajor() const;
    std::int32_t GetMinor() const;

private:
    std::wstring path_;
};
