#pragma once
#include "base/Result.h"
#include "platform/fs/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sf_private_tag;

namespace platform::sound {

// A sound file opened for decoding; any format the decoder knows comes out as interleaved signed
// 16-bit samples.
class SoundFile {
public:
    // Fails with the errno of opening the file (EISDIR, EINVAL for no regular file) or with
    // kSoundFormatNotSupported and the decoder's reason, which leaves the file to the caller to name.
    static Result<SoundFile> Open(const std::filesystem::path& path);
    // The file name extensions of every format the decoder reads, lower case, each once.
    static std::vector<std::string> ReadableExtensions();

    SoundFile(SoundFile&& other) noexcept;
    SoundFile& operator=(SoundFile&&) = delete;
    SoundFile(const SoundFile&) = delete;
    ~SoundFile();

    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }

    // Up to `frames` frames into `samples` (room for frames × Channels()); 0 at the end or on a
    // read failure.
    std::size_t Read(std::int16_t* samples, std::size_t frames);

private:
    SoundFile(fs::UniqueFd fd, sf_private_tag* file, int channels, int sampleRate);

    fs::UniqueFd fd_;  // the decoder reads it and leaves the closing to us
    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    int sampleRate_ = 0;
};

}  // namespace platform::sound
