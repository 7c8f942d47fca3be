#pragma once
#include "base/Result.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::sound {

// Plays one sound file at a time, on a thread of its own, so that the caller goes on while it
// plays. Its calls may come from any thread.
class SoundPlayer {
public:
    SoundPlayer();
    // Stops the sound playing.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Stops the sound playing, if any, opens the file and the device and returns while the new
    // sound plays. Fails, with nothing playing, with the errno of opening the file,
    // kSoundFormatNotSupported or kSoundDeviceUnavailable.
    Result<void> Play(const std::filesystem::path& file);
    // Stops the sound playing, if any, and returns once its thread has ended.
    void Stop();
    // From a successful Play until the sound has played out, failed on the device or was stopped.
    bool IsPlaying() const;

    // The sound device, "default" unless a test chooses another: "null" plays nowhere,
    // "file:'PATH',raw" writes the samples to PATH.
    void SetDevice(std::string device);
    // For tests: while held, a sound that was started waits before its first frame, so that it is
    // seen playing for as long as the test needs.
    void SetHeld(bool held);

private:
    struct Playback;
    void PlayOut(Playback& playback);
    void StopLocked();

    // Play and Stop one at a time, each with the thread it starts or ends.
    std::mutex control_;
    std::thread thread_;
    // What the playing thread shares with the callers.
    mutable std::mutex state_;
    std::condition_variable changed_;
    std::string device_ = "default";
    bool held_ = false;
    bool stopping_ = false;
    bool playing_ = false;
};

// The player of this process: every sound the program plays goes through it, so that a new sound
// stops the last one.
SoundPlayer& ProcessPlayer();

}  // namespace platform::sound
