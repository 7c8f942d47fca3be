/*
 * Opens a regular file, hands its descriptor to libsndfile to decode as interleaved signed 16-bit
 * samples, and lists the extensions of the formats libsndfile reports. Open checks the header's
 * channel count and sample rate before any SoundFile exists, so every object has at least one
 * channel and a positive rate. The object owns the descriptor, which outlives the decoder handle:
 * the destructor closes the handle, then the member `fd_` closes the descriptor.
 */
#include "platform/sound/SoundFile.h"

#include "base/Strings.h"
#include "base/SystemErrorText.h"
#include "platform/fs/FileAccess.h"

#include <sndfile.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace platform::sound {
namespace {
// More channels than any sound card takes is a broken header, not a sound.
constexpr int kMaxChannels = 32;
}  // namespace

std::vector<std::string> SoundFile::ReadableExtensions() {
    std::vector<std::string> extensions;
    const auto add = [&](std::string_view name) {
        std::string extension = ToLowerNarrow(name);
        // Each name is lowered first, so a name reported twice, or in another case, is kept only
        // once.
        if (!extension.empty() && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(std::move(extension));
    };
    int count = 0;
    // If the command fails, `count` stays 0 and the list comes back empty.
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO format{};
        // On input the field holds the index; the call replaces it with that format's code, which
        // the next lines mask to its major type.
        format.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0 || !format.extension) continue;
        const int type = format.format & SF_FORMAT_TYPEMASK;
        // Headerless samples cannot be opened without being told their layout.
        if (type == SF_FORMAT_RAW) continue;
        add(format.extension);
        // The names these formats also go by.
        if (type == SF_FORMAT_AIFF) {
            add("aif");
            add("aifc");
        } else if (type == SF_FORMAT_OGG) {
            add("ogg");
            add("opus");
        } else if (type == SF_FORMAT_AU) {
            add("snd");
        }
    }
    return extensions;
}

Result<SoundFile> SoundFile::Open(const std::filesystem::path& path) {
    auto fd = fs::OpenRegularFile(path);
    if (!fd) return fd.GetError();
    SF_INFO info{};
    // SF_FALSE leaves the descriptor open when the handle closes, so the UniqueFd remains its only
    // owner.
    SNDFILE* file = sf_open_fd(fd->Get(), SFM_READ, &info, SF_FALSE);
    if (!file) {
        // No handle exists after a failed open, so the reason is asked for with a null handle.
        return Error{errors::kSoundFormatNotSupported, sf_strerror(nullptr)};
    }
    // A header that claims 0 or 40 channels is refused here, and the handle is closed because no
    // SoundFile owns it yet.
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1) {
        sf_close(file);
        return Error{errors::kSoundFormatNotSupported, "unusable channel count or sample rate"};
    }
    return SoundFile(std::move(*fd), file, info.channels, info.samplerate);
}

SoundFile::SoundFile(fs::UniqueFd fd, sf_private_tag* file, int channels, int sampleRate)
    : fd_(std::move(fd)), file_(file), channels_(channels), sampleRate_(sampleRate) {}

SoundFile::SoundFile(SoundFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      file_(std::exchange(other.file_, nullptr)),
      channels_(other.channels_),
      sampleRate_(other.sampleRate_) {}

SoundFile::~SoundFile() {
    if (file_) sf_close(file_);
}

std::size_t SoundFile::Read(std::int16_t* samples, std::size_t frames) {
    const sf_count_t got = sf_readf_short(file_, samples, static_cast<sf_count_t>(frames));
    // A negative count from the decoder becomes 0, so a caller sees a failure as the end of the
    // sound.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace platform::sound
