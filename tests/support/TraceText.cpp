#include "support/TraceText.h"

#include <fstream>
#include <regex>

namespace mailtest {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::vector<std::string> SentLines(const std::filesystem::path& traceFile) {
    std::ifstream in(traceFile, std::ios::binary);
    static const std::regex row(R"(^[0-9a-f]{8}  .*)");
    static const std::regex sentHeader(R"(^\S+ \S+ sent (\d+) bytes$)");
    std::string sent;
    std::string line;
    std::size_t wanted = 0;  // bytes of the current sent block still to come
    while (std::getline(in, line)) {
        if (!std::regex_match(line, row)) {
            // A note, a received block, or a sent one (masked ones have no rows).
            std::smatch match;
            wanted = std::regex_match(line, match, sentHeader) ? std::stoul(match[1]) : 0;
            continue;
        }
        // A dump row: 8 digits of offset, two blanks, 16 bytes of "xx " with one more blank after
        // the eighth, then the text.
        for (std::size_t i = 0; i < 16 && wanted > 0; ++i, --wanted) {
            const std::size_t pos = 10 + 3 * i + (i >= 8 ? 1 : 0);
            if (pos + 1 >= line.size()) break;
            const int high = HexDigit(line[pos]);
            const int low = HexDigit(line[pos + 1]);
            if (high < 0 || low < 0) break;
            sent += static_cast<char>(high * 16 + low);
        }
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = sent.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(sent.substr(start, end - start));
    }
    return lines;
}

std::vector<std::uint32_t> UidRequests(const std::vector<std::string>& lines) {
    static const std::regex request(R"(^(?:UIDL (\d+)|\S+ FETCH (\d+) \(?UID\)?)$)", std::regex::icase);
    std::vector<std::uint32_t> numbers;
    for (const auto& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, request)) {
            numbers.push_back(static_cast<std::uint32_t>(std::stoul(match[1].matched ? match[1] : match[2])));
        }
    }
    return numbers;
}

}  // namespace mailtest
