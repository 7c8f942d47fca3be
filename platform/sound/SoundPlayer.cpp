/*
 * Play stops any earlier sound, then opens the file and the device on the calling thread, so their
 * failures return at once. Both are moved into a Playback that a new thread owns; that thread
 * decodes and writes chunks and then waits for the drain. `control_` keeps Play and Stop one at a
 * time, and `state_` guards the flags shared with the thread. `changed_` wakes the thread when
 * `held_` or `stopping_` changes. Stop sets `stopping_` and joins; the thread checks the flag
 * between chunks and while it polls the drain.
 */
#include "platform/sound/SoundPlayer.h"

#include "platform/sound/PcmDevice.h"
#include "platform/sound/SoundFile.h"

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::sound {
namespace {
// Frames decoded and written at a time; a stop is seen between two of them.
constexpr std::size_t kChunkFrames = 2048;
// How often the end of a drain is looked for.
constexpr auto kDrainPoll = std::chrono::milliseconds(10);
}  // namespace

struct SoundPlayer::Playback {
    SoundFile file;
    PcmDevice device;
};

SoundPlayer::SoundPlayer() = default;

// A std::thread that is still joinable when destroyed ends the program, so the thread is stopped
// and joined first.
SoundPlayer::~SoundPlayer() { Stop(); }

Result<void> SoundPlayer::Play(const std::filesystem::path& path) {
    std::lock_guard control(control_);
    StopLocked();
    auto file = SoundFile::Open(path);
    if (!file) return file.GetError();
    std::string device;
    {
        std::lock_guard state(state_);
        // The name is copied under the lock because SetDevice may run on another thread.
        device = device_;
    }
    auto pcm = PcmDevice::Open(device, file->Channels(), file->SampleRate());
    if (!pcm) return pcm.GetError();
    auto playback = std::make_unique<Playback>(Playback{std::move(*file), std::move(*pcm)});
    {
        std::lock_guard state(state_);
        // The earlier thread has been joined by now, so resetting `stopping_` cannot release it.
        // `playing_` is set before the thread starts, so IsPlaying is true as soon as Play
        // returns.
        stopping_ = false;
        playing_ = true;
    }
    thread_ = std::thread([this, playback = std::move(playback)]() mutable {
        PlayOut(*playback);
        // The device is closed before the end is told, so that what it wrote is complete by then.
        playback.reset();
        std::lock_guard state(state_);
        playing_ = false;
        changed_.notify_all();
    });
    return {};
}

void SoundPlayer::PlayOut(Playback& playback) {
    {
        std::unique_lock state(state_);
        changed_.wait(state, [this] { return !held_ || stopping_; });
        if (stopping_) return;
    }
    const auto stopping = [this] {
        std::lock_guard state(state_);
        return stopping_;
    };
    // For stereo this holds 2048 × 2 = 4096 samples.
    std::vector<std::int16_t> samples(kChunkFrames * static_cast<std::size_t>(playback.file.Channels()));
    for (;;) {
        if (stopping()) return;
        const std::size_t frames = playback.file.Read(samples.data(), kChunkFrames);
        if (frames == 0) break;
        // A device failure ends without a drain, and `playing_` then falls.
        if (!playback.device.Write(samples.data(), frames)) return;
    }
    playback.device.StartDrain();
    // wait_for releases the lock while it waits, so Stop can set `stopping_` and cut the drain
    // short; otherwise the device state is checked every 10 ms.
    std::unique_lock state(state_);
    while (!stopping_ && playback.device.Draining()) changed_.wait_for(state, kDrainPoll);
}

void SoundPlayer::Stop() {
    std::lock_guard control(control_);
    StopLocked();
}

void SoundPlayer::StopLocked() {
    // A thread that has finished is still joinable until joined, so this also collects it.
    if (!thread_.joinable()) return;
    {
        std::lock_guard state(state_);
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

bool SoundPlayer::IsPlaying() const {
    std::lock_guard state(state_);
    return playing_;
}

void SoundPlayer::SetDevice(std::string device) {
    std::lock_guard state(state_);
    device_ = std::move(device);
}

void SoundPlayer::SetHeld(bool held) {
    std::lock_guard state(state_);
    held_ = held;
    changed_.notify_all();
}

SoundPlayer& ProcessPlayer() {
    // The player is made on the first call and destroyed at exit, and its destructor stops any
    // sound still playing.
    static SoundPlayer player;
    return player;
}

}  // namespace platform::sound
