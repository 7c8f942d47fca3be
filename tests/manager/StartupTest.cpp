// The manager's start: who may run it and what they are told, one manager per user, the main
// window's title and icon, the exit code, and help pages beside the program.
#include "common/Files.h"
#include "common/Mutex.h"
#include "manager/AccessProblem.h"
#include "manager/HelpTopics.h"
#include "manager/Icons.h"
#include "manager/ManagerMain.h"
#include "manager/OpenHelp.h"
#include "manager/windows/CWinApp.h"
#include "manager/windows/HelpWindow.h"
#include "manager/windows/QtDesktopServices.h"
#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QMainWindow>
#include <QTimer>

#include <cerrno>

using namespace managertest;

namespace {

// A fixed user with both folders reachable. Only the four group facts vary, so each row isolates
// how group membership is judged.
platform::users::DesktopAccess Access(bool root, bool exists, bool inSession, bool listed) {
    platform::users::DesktopAccess access;
    access.userName = "alice";
    access.root = root;
    access.groupExists = exists;
    access.groupInSession = inSession;
    access.groupListsUser = listed;
    access.dataFolder = "/var/lib/Tavrel";
    access.dataFolderReachable = true;
    access.ipcRoot = "/run/tavrel";
    access.ipcRootReachable = true;
    return access;
}

// First visible main window, or nullptr. Hidden or closed main windows do not count, which lets
// tests check that none is showing.
QWidget* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible()) return window;
    return nullptr;
}

}  // namespace

// This program makes its own application objects (ManagerMain does), so it has its own main.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Rows with an empty "says" list expect no problem at all. The user who is listed but whose
    // session is older must be told to log in again, but must not be told to run adduser, since
    // that is already done. A missing group still gets the adduser command.
    void accessProblems_data() {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("inSession");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("doesNotSay");
        QTest::newRow("root") << true << false << false << false << QStringList() << QStringList();
        QTest::newRow("member") << false << true << true << true << QStringList() << QStringList();
        QTest::newRow("not a member")
            << false << true << false << false
            << QStringList{"alice", "tavrel", "\"sudo adduser alice tavrel\"", "log in again"} << QStringList();
        QTest::newRow("added, but this session is older")
            << false << true << false << true << QStringList{"alice", "tavrel", "Log out and log in again"}
            << QStringList{"adduser"};
        QTest::newRow("no group on this machine")
            << false << false << false << false << QStringList{"alice", "tavrel", "sudo adduser alice tavrel"}
            << QStringList();
    }
    void accessProblems() {
        QFETCH(bool, root);
        QFETCH(bool, exists);
        QFETCH(bool, inSession);
        QFETCH(bool, listed);
        QFETCH(QStringList, says);
        QFETCH(QStringList, doesNotSay);
        const auto problem = AccessProblem(Access(root, exists, inSession, listed));
        // A message is present exactly when words are expected. The loops below dereference it
        // only when a list is non-empty, which only happens for rows that expect a message.
        QCOMPARE(problem.has_value(), !says.isEmpty());
        for (const QString& word : says) QVERIFY2(Q(*problem).contains(word), qPrintable(Q(*problem)));
        for (const QString& word : doesNotSay) QVERIFY2(!Q(*problem).contains(word), qPrintable(Q(*problem)));
    }

    // The user is a full member, so the unreachable IPC root is the only problem, and the message
    // must name both the user and that path.
    void unreachableFolders() {
        auto access = Access(false, true, true, true);
        access.ipcRootReachable = false;
        const auto problem = AccessProblem(access);
        QVERIFY(problem);
        QVERIFY(Q(*problem).contains(QStringLiteral("alice")));
        QVERIFY(Q(*problem).contains(QStringLiteral("/run/tavrel")));
        access.ipcRootReachable = true;
        // Being root does not excuse an unreachable data folder; the message must name that
        // folder.
        access.root = true;
        access.dataFolderReachable = false;
        QVERIFY(Q(*AccessProblem(access)).contains(QStringLiteral("/var/lib/Tavrel")));
    }

    void theRealUserMayRunIt() {
        tvtest::TempRoot root;
        // The account running the tests is expected to pass the real access check.
        QVERIFY(!AccessProblem(platform::users::CheckDesktopAccess()));
    }

    // Holding the same named mutex first stands in for a running manager. ManagerMain must return
    // 1 after exactly one ownerless error box, with no main window and no application object left
    // behind.
    void secondManager() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        Mutex first(L"Tavrel");
        QVERIFY(first.Create());
        QCOMPARE(ManagerMain({}), 1);
        const auto boxes = desktop->Boxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(Q(boxes[0].text), QStringLiteral("Another instance of Tavrel is already running"));
        QCOMPARE(Q(boxes[0].caption), QStringLiteral("Tavrel Error"));
        QVERIFY(boxes[0].owner == nullptr);
        QVERIFY(!MainWindow());
        QVERIFY(!GetApp());
    }

    void runAndClose() {
        tvtest::TempRoot root;
        DesktopScope desktop;
        QString title;
        bool hasIcon = false;
        // A zero-delay timer fires only once ManagerMain's event loop is running. It reads the
        // main window's title and icon, then closes the window so that ManagerMain returns. A
        // QVERIFY failure here only leaves the lambda, so the empty title then fails the
        // comparison below.
        QTimer::singleShot(0, [&] {
            QWidget* window = MainWindow();
            QVERIFY(window);
            title = window->windowTitle();
            hasIcon = !window->windowIcon().isNull();
            window->close();
        });
        QCOMPARE(ManagerMain({}), 0);
        QCOMPARE(title, QStringLiteral("Tavrel 2.0 (1)"));
        QVERIFY(hasIcon);
        QVERIFY(desktop->Boxes().empty());
        // The lock went with the manager: another one may start.
        Mutex again(L"Tavrel");
        QVERIFY(again.Create());
    }

    // Two different topics are both expected to open page 220, from the help folder beside the
    // program. Each opening is recorded as one "help" call.
    void helpBesideTheProgram() {
        DesktopScope desktop;
        QWidget window;
        OpenHelp(&window, help::kForwardMessage);
        OpenHelp(&window, help::kOptions);
        QCOMPARE(desktop->calls.size(), std::size_t{2});
        const QString expected = Q(GetModuleFolder()) + QStringLiteral("/help/220.html");
        for (const auto& call : desktop->calls) {
            QCOMPARE(call.kind, std::string("help"));
            QCOMPARE(call.topic, 220);
            QCOMPARE(Q(call.text), expected);
        }
    }

    void helpWindow() {
        HelpWindow help;
        // A page that does not exist leaves ShownPage empty. Instead, the window's text names both
        // the topic and the path it looked for.
        help.ShowPage(999, L"/nonexistent/help/999.html");
        QVERIFY(help.ShownPage().empty());
        QVERIFY(help.toPlainText().contains(QStringLiteral("There is no help page for topic 999")));
        QVERIFY(help.toPlainText().contains(QStringLiteral("/nonexistent/help/999.html")));
        const std::wstring page = tvtest::BinaryPath("help/220.html").wstring();
        help.ShowPage(220, page);
        QCOMPARE(Q(help.ShownPage()), Q(page));
        QCOMPARE(help.windowTitle(), QStringLiteral("Tavrel Help - Options and forwarding"));
        // A link followed with the keys: the title names the page now shown, and again after Back.
        QApplication::setActiveWindow(&help);
        // Key clicks only reach an active window, so activation is awaited first.
        QVERIFY(QTest::qWaitForWindowActive(&help));
        help.setFocus();
        // Tab moves focus to the first link and Return follows it. Alt+Left is Back. QTRY_COMPARE
        // retries because the title may change after the key is handled.
        QTest::keyClick(&help, Qt::Key_Tab);
        QTest::keyClick(&help, Qt::Key_Return);
        QTRY_COMPARE(help.windowTitle(), QStringLiteral("Tavrel Help - Template fields and filters"));
        QTest::keyClick(&help, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(help.windowTitle(), QStringLiteral("Tavrel Help - Options and forwarding"));
    }

    // The help window closes from the keyboard, with Escape as with Ctrl+W, and opens again.
    void helpWindowClosesWithItsKeys_data() {
        // Key and modifiers are stored as ints and cast back to the Qt types when clicked.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    void helpWindowClosesWithItsKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        HelpWindow help;
        const std::wstring page = tvtest::BinaryPath("help/220.html").wstring();
        // The second round shows that ShowPage brings back a window that was closed by its key.
        for (int round = 0; round < 2; ++round) {
            help.ShowPage(220, page);
            QApplication::setActiveWindow(&help);
            QVERIFY(QTest::qWaitForWindowActive(&help));
            QVERIFY(help.isVisible());
            QTest::keyClick(&help, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
            QTRY_VERIFY(!help.isVisible());
        }
    }

    // Without a program that opens folders and web pages, the desktop's own services say why.
    void noOpenerIsNamed() {
        tvtest::TempDir empty;
        const QByteArray path = qgetenv("PATH");
        // PATH names only an empty folder, so no opener program can be found. PATH is restored
        // straight after Open and before any check, because a failing QVERIFY returns early and
        // would otherwise leave PATH empty for later tests.
        qputenv("PATH", QByteArray::fromStdString(empty.Path().string()));
        QtDesktopServices desktop;
        const auto opened = desktop.Open(GetDataFolder());
        qputenv("PATH", path);
        QVERIFY(!opened);
        QCOMPARE(opened.GetError().code, std::uint32_t{ENOENT});
        QVERIFY2(QString::fromStdString(opened.GetError().text).contains("xdg-open"), opened.GetError().text.c_str());
    }

    // Every page has a title and leads back to the contents; every link between pages reaches a
    // page, none only itself; and every page can be reached from the contents.
    void helpPagesLinkUp() {
        const QDir folder(Q(tvtest::BinaryPath("help").wstring()));
        const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        // The capture stops at a quote or '#', so "220.html#top" yields "220.html". A link that is
        // only a fragment has nothing before '#' and does not match.
        const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
        const QRegularExpression title(QStringLiteral("<title>([^<]+)</title>"));
        QMap<QString, QStringList> links;
        for (const QString& page : pages) {
            QFile file(folder.filePath(page));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(title.match(text).hasMatch(), qPrintable(page));
            for (auto it = link.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                // Links containing "://" point outside the help folder and are not checked.
                if (target.contains(QStringLiteral("://"))) continue;
                QVERIFY2(target != page, qPrintable(page + QStringLiteral(" links to itself")));
                QVERIFY2(pages.contains(target), qPrintable(page + QStringLiteral(" -> ") + target));
                links[page] << target;
            }
            // Every page except the contents must link back to index.html.
            if (page != QStringLiteral("index.html"))
                QVERIFY2(links[page].contains(QStringLiteral("index.html")), qPrintable(page));
        }
        // Breadth-first walk from the contents. The list grows while it is walked, and i moves on
        // over the new entries. A page is appended only once, so the walk ends.
        QStringList reached{QStringLiteral("index.html")};
        for (int i = 0; i < reached.size(); ++i)
            for (const QString& target : links[reached[i]])
                if (!reached.contains(target)) reached << target;
        for (const QString& page : pages) QVERIFY2(reached.contains(page), qPrintable(page));
    }

    void everyTopicHasAPage() {
        // Each topic needs a file named by its number. For example, 220 must have help/220.html.
        for (int topic : {help::kMainWindow, help::kNamePage, help::kAccountDetailPage, help::kRulesPage,
                          help::kActionsPage, help::kPrintBody, help::kPrintAttachments, help::kPlaySound,
                          help::kIntervalPage, help::kObjectSelector, help::kSaveMessage, help::kRunProgram,
                          help::kOptions, help::kMoveMessage}) {
            QVERIFY2(std::filesystem::is_regular_file(tvtest::BinaryPath("help/" + std::to_string(topic) + ".html")),
                     qPrintable(QString::number(topic)));
        }
    }

    void icons() {
        for (int id : {102, 104, 107, 108, 109, 111, 112, 129, 130, 131, 132, 133, 134, 120, 121, 126, 127, 141, 145,
                       146, 147, 151, 152, 153}) {
            const QIcon icon = LoadIcon(id);
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(id)));
            // value(0) gives an empty QSize when no sizes are listed, so an icon without sizes
            // also fails this check.
            QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
        }
        // Id 0 and an id with no icon both give a null icon rather than an error.
        QVERIFY(LoadIcon(0).isNull());
        QVERIFY(LoadIcon(999).isNull());
        QVERIFY(!LoadBitmap(124).isNull());
    }
};

int main(int argc, char** argv) {
    Application application(argc, argv);
    // Several tests close their last open window. With the Qt default, that would quit the
    // application in the middle of the run.
    application.setQuitOnLastWindowClosed(false);
    StartupTest tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "StartupTest.moc"
