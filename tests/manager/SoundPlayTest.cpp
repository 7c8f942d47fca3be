// Play goes through the desktop services onto the program's sound player: the call returns while
// the sound plays, and a file or device that fails is the system-error exception of the Play
// button. Played on ALSA's "null" device, which every machine has.
#include "base/Exception.h"
#include "base/Strings.h"
#include "manager/windows/QtDesktopServices.h"
#include "base/SystemErrorText.h"
#include "platform/sound/SoundPlayer.h"
#include "support/Eventually.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"
#include "support/WaveFile.h"

#include <cerrno>
#include <fstream>

using namespace managertest;
using platform::sound::ProcessPlayer;

namespace {

// The desktop of the product, or the tests' recording one installed as the program's desktop.
struct Desktops {
    // Real desktop services; no calls are recorded through this object, so the call checks only
    // run for the other row.
    QtDesktopServices product;
    DesktopScope scripted;

    // Both branches yield a DesktopServices&, so each test row runs the same code and only this
    // flag chooses which implementation is exercised.
    DesktopServices& Pick(bool useProduct) { return useProduct ? static_cast<DesktopServices&>(product) : Desktop(); }
};

}  // namespace

class SoundPlayTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every row. It releases any hold, stops playback and puts the device back to
    // "null", so a held sound or an unavailable device set by one row cannot leak into the next.
    void cleanup() {
        ProcessPlayer().SetHeld(false);
        ProcessPlayer().Stop();
        ProcessPlayer().SetDevice("null");
    }

    void playReturnsWhileTheSoundPlays_data() {
        QTest::addColumn<bool>("product");
        QTest::newRow("product desktop") << true;
        QTest::newRow("recording desktop") << false;
    }
    void playReturnsWhileTheSoundPlays() {
        QFETCH(bool, product);
        tvtest::TempDir dir;
        const auto wave = dir.Path() / "chime.wav";
        tvtest::WriteWave(wave, 44100, 2, 44100);
        Desktops desktops;

        // The hold keeps the sound from ending until it is released. Without it, a short sound
        // could finish before IsPlaying is checked, and the test could not show that PlaySound
        // returned while playing.
        ProcessPlayer().SetHeld(true);
        desktops.Pick(product).PlaySound(ToWide(wave.string()));
        QVERIFY(ProcessPlayer().IsPlaying());
        ProcessPlayer().SetHeld(false);
        // The end of playback comes on its own after the release, so it is polled rather than
        // checked once.
        QVERIFY(tvtest::Eventually([] { return !ProcessPlayer().IsPlaying(); }));
        // Only the recording desktop keeps calls: exactly one "sound" call whose text is the full
        // wave path.
        if (!product) {
            QCOMPARE(desktops.scripted->calls.size(), std::size_t{1});
            QCOMPARE(desktops.scripted->calls[0].kind, std::string("sound"));
            QCOMPARE(Q(desktops.scripted->calls[0].text), QString::fromStdString(wave.string()));
        }
    }

    // Three failures for each desktop, six rows in all. missing.wav is never written, so it
    // expects ENOENT. notes.wav holds text, so it expects the format code. chime.wav is valid, but
    // the device name does not exist, so it expects the device code.
    void aSoundThatCannotPlayIsTheSystemError_data() {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("device");
        QTest::addColumn<uint>("code");
        for (const bool product : {true, false}) {
            const char* desktop = product ? "product" : "recording";
            QTest::addRow("%s: missing file", desktop) << product << QStringLiteral("missing.wav")
                                                       << QStringLiteral("null") << uint(ENOENT);
            QTest::addRow("%s: no sound", desktop) << product << QStringLiteral("notes.wav") << QStringLiteral("null")
                                                   << uint(platform::errors::kSoundFormatNotSupported);
            QTest::addRow("%s: no device", desktop) << product << QStringLiteral("chime.wav")
                                                    << QStringLiteral("tavrel_no_such_device")
                                                    << uint(platform::errors::kSoundDeviceUnavailable);
        }
    }
    void aSoundThatCannotPlayIsTheSystemError() {
        QFETCH(bool, product);
        QFETCH(QString, file);
        QFETCH(QString, device);
        QFETCH(uint, code);
        tvtest::TempDir dir;
        tvtest::WriteWave(dir.Path() / "chime.wav", 44100, 2, 4410);
        std::ofstream(dir.Path() / "notes.wav") << "these are words, not samples\n";
        // The device is set before playing. cleanup() restores "null" afterwards.
        ProcessPlayer().SetDevice(device.toStdString());
        Desktops desktops;

        try {
            desktops.Pick(product).PlaySound(ToWide((dir.Path() / file.toStdString()).string()));
            // Reached only if PlaySound returns instead of throwing.
            QFAIL("no failure");
        } catch (const Exception& e) {
            QCOMPARE(e.GetCode(), code);
            // The message must end with a space, the decimal code and this fixed suffix. For
            // example, with ENOENT as 2 on Linux it must end in " 2 (569 actions)". On failure,
            // the message itself is printed.
            QVERIFY2(e.GetMessage().ends_with(L" " + std::to_wstring(code) + L" (569 actions)"),
                     ToNarrow(e.GetMessage()).c_str());
        }
        // A failed play must leave nothing playing.
        QVERIFY(!ProcessPlayer().IsPlaying());
    }
};

TAVREL_MANAGER_TEST_MAIN(SoundPlayTest)
#include "SoundPlayTest.moc"
