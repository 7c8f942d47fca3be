/*
 * Looks at a PDF file's raw bytes without parsing the document. AnalyseFile maps the file
 * read-only, requires "%PDF-" within the first 1024 bytes, and hands the bytes to
 * EncryptionKindOf. That function finds the last /Encrypt key, then reaches the encryption
 * dictionary either inline or through an "N G R" reference to the last "N G obj" definition. It
 * reads the dictionary's top-level /V integer and maps it to a kind text. The scanning helpers
 * advance a position passed by reference past what they read, and they skip strings so that text
 * inside them cannot pass for keys.
 */
#include "Analysis.h"

#include "TavrelPdf.h"
#include "platform/fs/UniqueFd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace tavrelpdf {

namespace {

// The header may follow up to 1024 bytes of junk, as readers accept.
constexpr size_t HeaderWindow = 1024;

// White space by the PDF rules, where NUL also counts.
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The end of a name or number: white space or one of the PDF delimiter characters.
bool IsDelimiter(char c) {
    return IsWhite(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

void SkipWhite(std::string_view s, size_t& i) {
    while (i < s.size() && IsWhite(s[i])) {
        ++i;
    }
}

// Reads an unsigned decimal after optional white space and leaves i after its last digit. It stops
// after nine digits so that value cannot overflow a long; for "12345678901" it returns 123456789
// and leaves i at the '0'.
std::optional<long> ReadInteger(std::string_view s, size_t& i) {
    SkipWhite(s, i);
    const size_t start = i;
    long value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 9) {
        value = value * 10 + (s[i] - '0');
        ++i;
    }
    if (i == start) {
        return std::nullopt;
    }
    return value;
}

// The last occurrence of the name /Encrypt used as a key (not /EncryptMetadata), with what follows.
std::optional<size_t> FindEncryptKey(std::string_view s) {
    // Searching from the end finds the last occurrence, which belongs to the newest trailer in a
    // file that has incremental updates.
    constexpr std::string_view key = "/Encrypt";
    size_t at = s.rfind(key);
    while (at != std::string_view::npos) {
        const size_t after = at + key.size();
        // The character after the name must be a delimiter other than '/'. This turns away
        // "/EncryptMetadata" ('M' follows) and "/Encrypt/…", where a name follows straight away.
        if (after < s.size() && IsDelimiter(s[after]) && s[after] != '/') {
            return after;
        }
        // rfind with a start of at - 1 would wrap around at zero, so the search stops here
        // instead.
        if (at == 0) {
            break;
        }
        at = s.rfind(key, at - 1);
    }
    return std::nullopt;
}

// Start of the last definition "NUM GEN obj" of an object.
std::optional<size_t> FindObject(std::string_view s, long number, long generation) {
    // The number is searched as text. For number 12, the check on the preceding character rejects
    // the "12" inside "112".
    const std::string head = std::to_string(number);
    size_t at = s.rfind(head);
    while (at != std::string_view::npos) {
        if (at == 0 || IsDelimiter(s[at - 1])) {
            size_t i = at + head.size();
            // At least one white-space character must separate the number from its generation, so
            // "12.5" is not taken for a definition.
            if (i < s.size() && IsWhite(s[i])) {
                const auto gen = ReadInteger(s, i);
                SkipWhite(s, i);
                if (gen && *gen == generation && s.substr(i, 3) == "obj") {
                    // The result points just past "obj", where the object's dictionary should
                    // begin.
                    return i + 3;
                }
            }
        }
        if (at == 0) {
            break;
        }
        at = s.rfind(head, at - 1);
    }
    return std::nullopt;
}

// The text of the dictionary that starts at or after i (balanced << >>, strings skipped).
std::optional<std::string_view> DictionaryAt(std::string_view s, size_t i) {
    SkipWhite(s, i);
    // Only a dictionary is accepted; if anything else follows, there is no result.
    if (s.substr(i, 2) != "<<") {
        return std::nullopt;
    }
    const size_t start = i;
    int depth = 0;
    // A dictionary this large is no encryption dictionary.
    const size_t end = std::min(s.size(), start + 64 * 1024);
    while (i < end) {
        // Nested dictionaries raise the depth, and the text returned runs from the first "<<" to
        // the ">>" that brings the depth back to zero.
        if (s.substr(i, 2) == "<<") {
            ++depth;
            i += 2;
        } else if (s.substr(i, 2) == ">>") {
            --depth;
            i += 2;
            if (depth == 0) {
                return s.substr(start, i - start);
            }
        } else if (s[i] == '(') {
            // A literal string is skipped as a whole, balanced parentheses included. A backslash
            // skips the next character, so an escaped ")" does not close the string.
            int nesting = 0;
            for (; i < end; ++i) {
                if (s[i] == '\\') {
                    ++i;
                } else if (s[i] == '(') {
                    ++nesting;
                } else if (s[i] == ')' && --nesting == 0) {
                    ++i;
                    break;
                }
            }
        } else if (s[i] == '<') {
            // A single '<' opens a hexadecimal string, which runs to the next '>'.
            const size_t close = s.find('>', i);
            i = close == std::string_view::npos ? end : close + 1;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// Value of an integer key at the top level of a dictionary text.
std::optional<long> TopLevelInteger(std::string_view dict, std::string_view key) {
    // The same skipping as in DictionaryAt, so that only keys at depth 1 (the outer dictionary)
    // count. A /V inside a nested dictionary such as /CF is not read.
    int depth = 0;
    size_t i = 0;
    while (i < dict.size()) {
        if (dict.substr(i, 2) == "<<") {
            ++depth;
            i += 2;
        } else if (dict.substr(i, 2) == ">>") {
            --depth;
            i += 2;
        } else if (dict[i] == '(') {
            int nesting = 0;
            for (; i < dict.size(); ++i) {
                if (dict[i] == '\\') {
                    ++i;
                } else if (dict[i] == '(') {
                    ++nesting;
                } else if (dict[i] == ')' && --nesting == 0) {
                    ++i;
                    break;
                }
            }
        } else if (dict[i] == '<') {
            const size_t close = dict.find('>', i);
            i = close == std::string_view::npos ? dict.size() : close + 1;
        } else if (dict[i] == '/' && depth == 1 && dict.substr(i + 1, key.size()) == key &&
                   i + 1 + key.size() < dict.size() && IsDelimiter(dict[i + 1 + key.size()])) {
            // The name must end at a delimiter, so looking for "V" does not match "/Version".
            size_t j = i + 1 + key.size();
            return ReadInteger(dict, j);
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// Unmaps the file on every return path of AnalyseFile once the mapping has succeeded.
struct MappedFile {
    void* data = MAP_FAILED;
    size_t size = 0;
    ~MappedFile() {
        if (data != MAP_FAILED) {
            munmap(data, size);
        }
    }
};

}  // namespace

std::string EncryptionKindOf(std::string_view s) {
    const auto after = FindEncryptKey(s);
    if (!after) {
        // "0" means the file has no /Encrypt key at all.
        return "0";
    }
    size_t i = *after;
    std::optional<std::string_view> dict;
    SkipWhite(s, i);
    if (s.substr(i, 2) == "<<") {
        dict = DictionaryAt(s, i);
    } else {
        const auto number = ReadInteger(s, i);
        const auto generation = ReadInteger(s, i);
        SkipWhite(s, i);
        // An indirect reference has the form "N G R"; anything else after the key, such as "null",
        // leaves dict empty.
        if (number && generation && i < s.size() && s[i] == 'R') {
            if (const auto object = FindObject(s, *number, *generation)) {
                dict = DictionaryAt(s, *object);
            }
        }
    }
    if (!dict) {
        // "1" is the answer whenever the file is encrypted but no dictionary is found, or its /V
        // is missing or not one of 1 to 5.
        return "1";
    }
    // Example: "/Encrypt 5 0 R" with "5 0 obj << /V 2 /R 3 >>" gives V = 2 and the kind "8".
    switch (TopLevelInteger(*dict, "V").value_or(-1)) {
    case 1:
        return "7";
    case 2:
    case 3:
        return "8";
    case 4:
    case 5:
        return "12";
    default:
        return "1";
    }
}

std::optional<FileAnalysis> AnalyseFile(const std::string& path, int* failure) {
    int ignored = 0;
    int& why = failure != nullptr ? *failure : ignored;
    // Every early return before the header check reports a failure to open the file, unless it
    // sets another code.
    why = TavrelPdfErrorOpenFile;
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; the S_ISREG check then turns such
    // files away.
    const platform::fs::UniqueFd fd{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (!fd) {
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    // An empty file cannot be mapped, since mmap rejects a length of zero, so it is reported as
    // damaged instead.
    if (st.st_size == 0) {
        why = TavrelPdfErrorDamaged;
        return std::nullopt;
    }
    MappedFile map;
    map.size = static_cast<size_t>(st.st_size);
    map.data = mmap(nullptr, map.size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (map.data == MAP_FAILED) {
        return std::nullopt;
    }
    const std::string_view bytes(static_cast<const char*>(map.data), map.size);
    if (bytes.substr(0, HeaderWindow).find("%PDF-") == std::string_view::npos) {
        why = TavrelPdfErrorDamaged;
        return std::nullopt;
    }
    why = TavrelPdfNoError;
    return FileAnalysis{EncryptionKindOf(bytes)};
}

}  // namespace tavrelpdf
