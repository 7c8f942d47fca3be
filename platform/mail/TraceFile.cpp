/*
 * Writes a session's trace file. Notes and data blocks each get a local time stamp and are built
 * into one string before a single append. A data block is dumped sixteen bytes per row as an
 * offset, hex bytes and printable text. When the trace is masked and the block was sent, only the
 * block's size is written. Once stopped, every later entry is dropped.
 */
#include "platform/mail/TraceFile.h"

#include "platform/fs/DescriptorIo.h"
#include "platform/mail/MailError.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace platform::mail {

namespace {

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

Result<std::shared_ptr<TraceFile>> TraceFile::Open(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail when the path is a symbolic link, and O_APPEND puts every
    // write at the file's current end.
    fs::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0640));
    if (!fd) return MailError(kErrorTraceFailed, path.string() + ": " + std::strerror(errno));
    return std::shared_ptr<TraceFile>(new TraceFile(std::move(fd)));
}

void TraceFile::Note(const std::string& text) {
    Append(Stamp() + " " + text + "\n");
}

void TraceFile::Data(bool sent, const void* data, std::size_t size) {
    if (stopped_) return;
    std::string out = Stamp() + (sent ? " sent " : " received ") + std::to_string(size) + " bytes";
    if (sent && masked_) {
        Append(out + " (login data not shown)\n");
        return;
    }
    out += "\n";
    static const char hex[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Each row is 8 hex offset digits, two spaces, then 16 byte columns three wide with an extra
    // space after the eighth, one more space, and then the text. That is at most 76 characters,
    // inside the 80-byte buffer; a short last row leaves its missing byte columns blank.
    for (std::size_t row = 0; row < size; row += 16) {
        char line[80];
        std::memset(line, ' ', sizeof line);
        std::size_t pos = 0;
        for (int shift = 28; shift >= 0; shift -= 4) {
            line[pos++] = hex[(row >> shift) & 0xF];
        }
        pos += 2;
        for (std::size_t i = 0; i < 16; ++i) {
            if (row + i < size) {
                line[pos] = hex[bytes[row + i] >> 4];
                line[pos + 1] = hex[bytes[row + i] & 0xF];
            }
            pos += (i == 7) ? 4 : 3;
        }
        ++pos;
        for (std::size_t i = 0; i < 16 && row + i < size; ++i) {
            unsigned char c = bytes[row + i];
            line[pos++] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
        }
        out.append(line, pos);
        out += '\n';
    }
    Append(out);
}

void TraceFile::Append(const std::string& text) {
    if (stopped_) return;
    // One write per entry so that sessions tracing into the same file do not interleave lines. A
    // trace that cannot be written must not end the session.
    [[maybe_unused]] const auto written = fs::WriteAll(fd_.Get(), text.data(), text.size());
}

}  // namespace platform::mail
