#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mailtest {

// The lines a session sent (without their CRLF), in order, read back from the hexadecimal dumps of
// a trace file. Masked blocks (the login) are left out.
std::vector<std::string> SentLines(const std::filesystem::path& traceFile);

// The message numbers of the identifier requests among `lines`, in order: POP3 "UIDL n" and IMAP
// "<tag> FETCH n (UID)".
std::vector<std::uint32_t> UidRequests(const std::vector<std::string>& lines);

}  // namespace mailtest
