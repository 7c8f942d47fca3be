#pragma once
#include "base/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct _snd_pcm;

namespace platform::sound {

// One playback stream on a sound device, taking interleaved signed 16-bit frames.
class PcmDevice {
public:
    // Opens the device for `channels` × `sampleRate` playback; kSoundDeviceUnavailable when the
    // device is missing, busy or cannot take that format.
    static Result<PcmDevice> Open(const std::string& device, int channels, int sampleRate);

    PcmDevice(PcmDevice&& other) noexcept;
    PcmDevice& operator=(PcmDevice&&) = delete;
    PcmDevice(const PcmDevice&) = delete;
    // Drops what is not yet played.
    ~PcmDevice();

    // Writes every frame, waiting while the device's buffer is full; an underrun is recovered
    // once in a row. False when the device fails.
    bool Write(const std::int16_t* samples, std::size_t frames);
    // Lets the buffered frames play out without waiting for them; Draining() tells when they have.
    void StartDrain();
    bool Draining() const;

private:
    PcmDevice(_snd_pcm* pcm, int channels);

    _snd_pcm* pcm_ = nullptr;
    int channels_ = 0;
};

}  // namespace platform::sound
