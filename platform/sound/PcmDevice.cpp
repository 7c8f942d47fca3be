#include "platform/sound/PcmDevice.h"

#include "base/SystemErrorText.h"

#include <alsa/asoundlib.h>

#include <mutex>
#include <utility>

namespace platform::sound {
namespace {

// What the device may hold ahead of the speaker: short enough that a stop is heard at once.
constexpr unsigned kLatencyMicroseconds = 200'000;

// The library writes its own diagnostics to stderr (a machine without a sound card prints several
// lines per open); the failure reaches the caller as a value instead.
void SilentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void SilenceLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(SilentErrorHandler); });
}

Error DeviceError(const std::string& device, int code) {
    return Error{errors::kSoundDeviceUnavailable, device + ": " + snd_strerror(code)};
}

}  // namespace

Result<PcmDevice> PcmDevice::Open(const std::string& device, int channels, int sampleRate) {
    SilenceLibrary();
    snd_pcm_t* pcm = nullptr;
    if (const int opened = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0); opened < 0) {
        return DeviceError(device, opened);
    }
    PcmDevice result(pcm, channels);
    const int set = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                       static_cast<unsigned>(channels), static_cast<unsigned>(sampleRate),
                                       1 /* resample in software */, kLatencyMicroseconds);
    if (set < 0) return DeviceError(device, set);
    return result;
}

PcmDevice::PcmDevice(_snd_pcm* pcm, int channels) : pcm_(pcm), channels_(channels) {}

PcmDevice::PcmDevice(PcmDevice&& other) noexcept
    : pcm_(std::exchange(other.pcm_, nullptr)), channels_(other.channels_) {}

PcmDevice::~PcmDevice() {
    // Closing drops the frames not yet played.
    if (pcm_) snd_pcm_close(pcm_);
}

bool PcmDevice::Write(const std::int16_t* samples, std::size_t frames) {
    bool recovered = false;
    while (frames > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
        if (written < 0) {
            if (recovered || snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
            recovered = true;
            continue;
        }
        recovered = false;
        samples += static_cast<std::size_t>(written) * static_cast<std::size_t>(channels_);
        frames -= static_cast<std::size_t>(written);
    }
    return true;
}

void PcmDevice::StartDrain() {
    // Without blocking the drain returns at once and the device plays out on its own.
    snd_pcm_nonblock(pcm_, 1);
    snd_pcm_drain(pcm_);
}

bool PcmDevice::Draining() const { return snd_pcm_state(pcm_) == SND_PCM_STATE_DRAINING; }

}  // namespace platform::sound
