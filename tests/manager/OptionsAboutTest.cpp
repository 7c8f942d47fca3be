// The options dialog edits the SMTP settings: the user name and password follow "Authenticate
// user", Cancel changes nothing, OK saves "tvconfig.xml" for the service (seen from another
// process), a password keeps its spaces, and a failing save is shown. The about box shows the
// version as major.minor.build and closes with a click or the usual keys.
#include "common/Event.h"
#include "common/Files.h"
#include "manager/AboutDialog.h"
#include "manager/OptionsDialog.h"
#include "manager/windows/Commands.h"
#include "service/accounts/Config.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"
#include "ipc/ChildProcess.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

using namespace managertest;

namespace {

// Reads the whole file in binary so that a byte comparison catches any change, line endings
// included; if the file cannot be opened, nothing is inserted and the result is an empty string.
std::string ConfigFile() {
    std::ifstream file(PathFromWide(GetConfigPath()), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What another process reads: the event, then the SMTP settings of the file.
QStringList SeenByAnotherProcess() {
    // Starts the helper with no arguments and keeps every line it prints until ReadLine yields
    // nothing; Wait then collects the exit, so no child outlives the test. Callers compare the
    // first line for the event state and the whole list for the saved settings.
    tvtest::ChildProcess peer(tvtest::TestProgram("config_peer").string(), {});
    QStringList lines;
    while (const auto line = peer.ReadLine()) lines << QString::fromStdString(*line);
    peer.Wait();
    return lines;
}

// Both pointers belong to the dialog's window and are valid only while the WhenModal callback
// runs.
struct Fields {
    QLineEdit* user;
    QLineEdit* password;
};

Fields AuthenticationFields(QWidget* window) {
    return {Find<QLineEdit>(window, OptionsDialog::kUserName), Find<QLineEdit>(window, OptionsDialog::kPassword)};
}

// Files may not grow beyond a few bytes while the object lives: a save then fails as on a full disk.
class FileSizeLimit {
public:
    // The old limit and SIGXFSZ handler are saved before anything changes so that the destructor
    // can put both back. SIGXFSZ must be ignored: past RLIMIT_FSIZE the kernel otherwise sends
    // that signal, whose default action ends the process; ignored, the write fails with EFBIG
    // instead, whose text is the "File too large" that failingSaveIsShown looks for.
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = previous_;
        // Only the soft limit drops, to 16 bytes, well under a config file with a server name in
        // it; the hard limit is kept so that the destructor may raise the soft limit again.
        tight.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    // Must run before any child process starts, because resource limits are inherited across fork
    // and exec; failingSaveIsShown ends the limit's scope before it calls SeenByAnotherProcess.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace

class OptionsAboutTest : public QObject {
    Q_OBJECT

private slots:
    void authenticationFieldsFollowTheCheckBox_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    // Each click on "Authenticate user" must flip both fields together: record checks that they
    // agree and logs the state, so the log must read stored, flipped, stored. A QCOMPARE failing
    // inside record returns only from the lambda, but the test is still marked failed.
    void authenticationFieldsFollowTheCheckBox() {
        QFETCH(bool, stored);
        DesktopScope desktop;
        Config config;
        config.smtpAuthenticated = stored;
        OptionsDialog dialog(nullptr, config);
        QList<bool> states;
        WhenModal([&](QWidget* window) {
            const Fields fields = AuthenticationFields(window);
            auto record = [&] {
                QCOMPARE(fields.user->isEnabled(), fields.password->isEnabled());
                states << fields.user->isEnabled();
            };
            record();
            Find<QCheckBox>(window, OptionsDialog::kAuthenticate)->click();
            record();
            Find<QCheckBox>(window, OptionsDialog::kAuthenticate)->click();
            record();
            // Help is pressed once, so the desktop stub must hold exactly one call, with topic
            // 220.
            Find<QPushButton>(window, IDHELP)->click();
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        dialog.DoModal();
        QCOMPARE(states, (QList<bool>{stored, !stored, stored}));
        QCOMPARE(desktop->calls.size(), std::size_t{1});
        QCOMPARE(desktop->calls[0].topic, 220);
    }

    void cancelChangesNothing() {
        DesktopScope desktop;
        tvtest::TempRoot root;
        Config config;
        config.smtpServer = L"mail.example.org";
        config.smtpUserName = L"printer";
        config.smtpPassword = L"secret";
        // Saved and read back before the dialog opens, so that the byte comparison after Cancel
        // shows whether anything was written.
        SaveConfig(config);
        const std::string file = ConfigFile();
        // Held open as the service holds it, so that the event lives between the two programs.
        EventLoadConfig service;
        // Clears the event so that only a save from the dialog could set it; the peer must then
        // still report it as not set.
        service.Reset();
        // Every kind of control is changed, the server text, both check boxes and the password, so
        // that any field leaking through Cancel shows up below.
        WhenModal([](QWidget* window) {
            Find<QLineEdit>(window, OptionsDialog::kServer)->setText(QStringLiteral("other.example.org"));
            Find<QCheckBox>(window, OptionsDialog::kAuthenticate)->click();
            Find<QCheckBox>(window, OptionsDialog::kSecure)->click();
            Find<QLineEdit>(window, OptionsDialog::kPassword)->setText(QStringLiteral("changed"));
            Find<QPushButton>(window, IDCANCEL)->click();
        });
        QVERIFY(!EditOptions(nullptr, config));
        QCOMPARE(Q(config.smtpServer), QStringLiteral("mail.example.org"));
        QCOMPARE(Q(config.smtpPassword), QStringLiteral("secret"));
        // The clicks turned both flags on in the dialog; in the caller's config they must still be
        // off.
        QVERIFY(!config.smtpAuthenticated && !config.smtpSecure);
        QVERIFY(ConfigFile() == file);
        QCOMPARE(SeenByAnotherProcess().first(), QStringLiteral("load-config not set"));
    }

    void okSavesForTheService() {
        DesktopScope desktop;
        tvtest::TempRoot root;
        EventLoadConfig service;
        service.Reset();
        Config config;
        QString passwordShownAgain;
        WhenModal([](QWidget* window) {
            // The server is typed with spaces around it and must be saved trimmed, while the
            // password below keeps its leading, inner and trailing spaces.
            Find<QLineEdit>(window, OptionsDialog::kServer)->setText(QStringLiteral(" smtp.example.org "));
            Find<QCheckBox>(window, OptionsDialog::kSecure)->click();
            Find<QCheckBox>(window, OptionsDialog::kAuthenticate)->click();
            // The user name and password fields are enabled only by the Authenticate click above,
            // and a disabled QLineEdit takes no key events, so this order is needed for keyClicks
            // to reach them.
            QTest::keyClicks(Find<QLineEdit>(window, OptionsDialog::kUserName), QStringLiteral("mailer"));
            QTest::keyClicks(Find<QLineEdit>(window, OptionsDialog::kPassword), QStringLiteral(" a b "));
            Find<QPushButton>(window, IDOK)->click();
        });
        QVERIFY(EditOptions(nullptr, config));
        // A successful save shows no message box.
        QVERIFY(desktop->Boxes().empty());
        QCOMPARE(Q(config.smtpPassword), QStringLiteral(" a b "));
        QCOMPARE(SeenByAnotherProcess(), (QStringList{"load-config set", "server [smtp.example.org]", "user [mailer]",
                                                      "password [ a b ]", "authenticated true", "secure true"}));
        // The stored password comes back into the field as it was typed.
        Config loaded;
        // Loaded from the file that was just saved, so the second dialog shows what the service
        // would read.
        loaded.Load();
        OptionsDialog again(nullptr, loaded);
        WhenModal([&](QWidget* window) {
            passwordShownAgain = Find<QLineEdit>(window, OptionsDialog::kPassword)->text();
            Find<QPushButton>(window, IDOK)->click();
        });
        QCOMPARE(again.DoModal(), std::intptr_t{IDOK});
        QCOMPARE(passwordShownAgain, QStringLiteral(" a b "));
        QCOMPARE(Q(loaded.smtpPassword), QStringLiteral(" a b "));
    }

    void failingSaveIsShown() {
        DesktopScope desktop;
        tvtest::TempRoot root;
        Config config;
        config.smtpServer = L"mail.example.org";
        SaveConfig(config);
        const std::string file = ConfigFile();
        EventLoadConfig service;
        service.Reset();
        {
            // Declared outside the callback so that the limit outlives the click and is lifted
            // only when this block closes, after EditOptions has returned and before the peer
            // process starts. Inside the callback it is set just before OK, once the dialog is
            // already up.
            std::unique_ptr<FileSizeLimit> limit;
            WhenModal([&](QWidget* window) {
                Find<QLineEdit>(window, OptionsDialog::kServer)->setText(QStringLiteral("other.example.org"));
                limit = std::make_unique<FileSizeLimit>();
                Find<QPushButton>(window, IDOK)->click();
            });
            // EditOptions still reports OK even though the write failed; the failure reaches the
            // user only as the box checked below.
            QVERIFY(EditOptions(nullptr, config));
        }
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        // The box text must start with the message, then the configuration path, then the system's
        // text for EFBIG.
        QVERIFY2(Q(boxes[0].text).startsWith(QStringLiteral("Error: Unable to write the configuration file ") +
                                             Q(GetConfigPath()) + QStringLiteral(": File too large")),
                 qPrintable(Q(boxes[0].text)));
        // The failed save left the old file byte for byte and never set the event for the service.
        QVERIFY(ConfigFile() == file);
        QCOMPARE(SeenByAnotherProcess().first(), QStringLiteral("load-config not set"));
    }

    void aboutShowsTheVersionAndClosesOnAClick_data() {
        // A control id, or 0 to click the dialog window itself at (1, 1).
        QTest::addColumn<int>("control");  // 0: the dialog itself
        QTest::newRow("on the picture") << AboutDialog::kPicture;
        QTest::newRow("on the version") << AboutDialog::kVersion;
        QTest::newRow("between the texts") << 0;
    }
    void aboutShowsTheVersionAndClosesOnAClick() {
        QFETCH(int, control);
        DesktopScope desktop;
        AboutDialog about(nullptr);
        QString version;
        bool frameless = false;
        QColor background;
        WhenModal([&](QWidget* window) {
            version = Find<QLabel>(window, AboutDialog::kVersion)->text();
            frameless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
            background = window->palette().color(QPalette::Window);
            QWidget* target = control ? FindControl(window, control) : window;
            QTest::mouseClick(target, Qt::LeftButton, {}, control ? target->rect().center() : QPoint(1, 1));
        });
        // Wherever the click lands, the about box closes with IDOK; no message box appears.
        QCOMPARE(about.DoModal(), std::intptr_t{IDOK});
        QCOMPARE(version, QStringLiteral("2.0.1"));
        QVERIFY(frameless);
        QCOMPARE(background, QColor(Qt::white));
        QVERIFY(desktop->Boxes().empty());
    }

    void aboutClosesWithTheUsualKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << IDOK;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << IDCANCEL;
    }
    void aboutClosesWithTheUsualKeys() {
        QFETCH(int, key);
        QFETCH(int, result);
        DesktopScope desktop;
        AboutDialog about(nullptr);
        // The key goes to the window: Return ends the box with IDOK, Escape with IDCANCEL.
        WhenModal([&](QWidget* window) { QTest::keyClick(window, static_cast<Qt::Key>(key)); });
        QCOMPARE(about.DoModal(), std::intptr_t{result});
    }
};

TAVREL_MANAGER_TEST_MAIN(OptionsAboutTest)
#include "OptionsAboutTest.moc"
