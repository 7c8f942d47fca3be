// The sound action playing real WAV files through the ALSA player. The "file:" device writes what
// it is given to a file, so the samples that reached the device can be counted.
#include "common/actions/ActionSound.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "message/MessageSupport.h"
#include "base/SystemErrorText.h"
#include "platform/sound/SoundPlayer.h"
#include "service/accounts/Config.h"
#include "support/Eventually.h"
#include "support/TestEnvironment.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace {

using platform::sound::ProcessPlayer;
using namespace std::string_literals;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class SoundTest : public ::testing::Test {
protected:
    ~SoundTest() override {
        ProcessPlayer().SetHeld(false);
        ProcessPlayer().Stop();
        ProcessPlayer().SetDevice("default");
    }

    // Sends what is played from now on to `capture`.
    static void CaptureTo(const std::filesystem::path& capture) {
        ProcessPlayer().SetDevice("file:'" + capture.string() + "',raw");
    }

    void Run(const std::filesystem::path& file) {
        Sound action(Sound::Settings{ToWide(file.string())});
        auto message = tvtest::ParseText("From: a@example.org\r\nSubject: s\r\n\r\nbody\r\n");
        std::shared_ptr<MailProtocol> protocol;
        action.Run(message, protocol, config_);
    }

    // What the device wrote; it makes the file only once it has samples to write.
    std::uintmax_t Captured(const std::string& name) const {
        const auto path = dir_.Path() / name;
        return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    }

    static bool Ends() {
        return tvtest::Eventually([] { return !ProcessPlayer().IsPlaying(); });
    }

    tvtest::TempDir dir_;
    Config config_;
};

TEST_F(SoundTest, EveryFrameReachesTheDeviceAfterTheActionHasReturned) {
    struct Case {
        int rate;
        int channels;
        std::size_t frames;
    };
    // 0.1 s of CD stereo is 17,640 bytes of 16-bit samples.
    for (const Case& c : {Case{44100, 2, 4410}, Case{8000, 1, 800}, Case{22050, 2, 100'000}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        const auto wave = dir_.Path() / "sound.wav";
        const std::string capture = "capture-" + std::to_string(c.rate);
        tvtest::WriteWave(wave, c.rate, c.channels, c.frames);
        CaptureTo(dir_.Path() / capture);

        ProcessPlayer().SetHeld(true);
        Run(wave);
        EXPECT_TRUE(ProcessPlayer().IsPlaying());
        ProcessPlayer().SetHeld(false);
        ASSERT_TRUE(Ends());
        EXPECT_EQ(Captured(capture), c.frames * static_cast<std::size_t>(c.channels) * 2);
    }
}

TEST_F(SoundTest, ANewSoundOrTheEndOfTheServiceStopsTheOnePlaying) {
    const auto longWave = dir_.Path() / "long.wav";
    const auto shortWave = dir_.Path() / "short.wav";
    tvtest::WriteWave(longWave, 44100, 2, 44100 * 5);
    tvtest::WriteWave(shortWave, 44100, 2, 4410);

    ProcessPlayer().SetHeld(true);
    CaptureTo(dir_.Path() / "first");
    Run(longWave);
    CaptureTo(dir_.Path() / "second");
    Run(shortWave);
    // The first never got past its start; the second plays in full.
    EXPECT_EQ(Captured("first"), 0u);
    ProcessPlayer().SetHeld(false);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(Captured("second"), 17'640u);

    ProcessPlayer().SetHeld(true);
    CaptureTo(dir_.Path() / "third");
    Run(longWave);
    ProcessPlayer().Stop();
    EXPECT_FALSE(ProcessPlayer().IsPlaying());
    EXPECT_EQ(Captured("third"), 0u);
}

TEST_F(SoundTest, AFileOrDeviceThatCannotPlayFailsWithTheSystemError) {
    const auto wave = dir_.Path() / "sound.wav";
    tvtest::WriteWave(wave, 44100, 2, 4410);
    const auto text = dir_.Path() / "notes.wav";
    WriteBytes(text, "these are words, not samples\n");
    const auto truncated = dir_.Path() / "truncated.wav";
    WriteBytes(truncated, "RIFF\x24\0\0\0WAVEfmt "s);
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::string device;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"missing file", dir_.Path() / "missing.wav", "null", ENOENT},
        {"folder", dir_.Path(), "null", EISDIR},
        {"text", text, "null", platform::errors::kSoundFormatNotSupported},
        {"truncated header", truncated, "null", platform::errors::kSoundFormatNotSupported},
        {"unknown device", wave, "tavrel_no_such_device", platform::errors::kSoundDeviceUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessPlayer().SetDevice(c.device);
        try {
            Run(c.file);
            ADD_FAILURE() << "no failure";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            // A machine without a sound card would otherwise keep every message on the server.
            EXPECT_EQ(e.GetKind(), platform::FailureKind::Work);
            EXPECT_TRUE(e.GetMessage().ends_with(L" " + std::to_wstring(c.code) + L" (879 actions)")) << ToNarrow(e.GetMessage());
        }
        EXPECT_FALSE(ProcessPlayer().IsPlaying());
    }
}

// A path that names no regular file fails at once: opening a FIFO would otherwise wait for a
// writer and hold the service's thread for good.
TEST_F(SoundTest, AFifoOrDeviceFailsAtOnceWithoutWaiting) {
    const auto fifo = dir_.Path() / "sound.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    ProcessPlayer().SetDevice("null");
    for (const std::filesystem::path& file : {fifo, std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(file.string());
        auto run = std::async(std::launch::async, [&] {
            try {
                Run(file);
            } catch (const Exception& e) {
                return e.GetCode();
            }
            return std::uint32_t{0};
        });
        if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Release the waiting open so that the test can end with its failure.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            run.wait();
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the action waited on the file";
            continue;
        }
        EXPECT_EQ(run.get(), std::uint32_t{EINVAL});
        EXPECT_FALSE(ProcessPlayer().IsPlaying());
    }
}

}  // namespace
