// The log pane: lines from the status pipe (an in-process pipe server, and the real service under
// tavrel-svc), the 1,000-line window onto them, and its context menu reached by mouse and keyboard.
#include "common/Event.h"
#include "common/Files.h"
#include "common/Mutex.h"
#include "common/NamedPipe.h"
#include "base/Strings.h"
#include "manager/PipeControl.h"
#include "service/accounts/Config.h"
#include "service/accounts/Pop3Queue.h"
#include "support/DovecotPeer.h"
#include "support/ManagerTest.h"
#include "support/ServiceScope.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWindow>

#include <fstream>

using namespace managertest;
using namespace std::chrono_literals;

namespace {

constexpr int kWait = 30000;

// The pane as the main window has it, in a window of its own.
class Pane {
public:
    Pane() {
        CreateParams params;
        params.width = 500;
        params.height = 300;
        control.PreCreate(params);
        control.Create(nullptr);
        control.Start();
    }
    ~Pane() {
        control.Stop();
        control.Destroy();
    }

    QListWidget* List() const { return qobject_cast<QListWidget*>(control.GetHwnd()); }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < List()->count(); ++i) lines << List()->item(i)->text();
        return lines;
    }
    QString First() const { return List()->count() ? List()->item(0)->text() : QString(); }
    QString Last() const { return List()->count() ? List()->item(List()->count() - 1)->text() : QString(); }
    bool Shows(const QString& text) const { return Lines().contains(text); }
    bool ShowsLineEndingWith(const QString& text) const {
        for (const QString& line : Lines())
            if (line.endsWith(text)) return true;
        return false;
    }

    // Opens the context menu by `route` and chooses the item at `position` (1 = the first) by keyboard;
    // 0 closes it with Escape.
    void Choose(const QString& route, int position) {
        auto opened = std::make_shared<bool>(false);
        WhenPopup([opened, position](QWidget* popup) {
            *opened = true;
            for (int i = 0; i < position; ++i) QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, position ? Qt::Key_Return : Qt::Key_Escape);
        });
        QListWidget* list = List();
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list->window()));
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        if (route == "right button") {
            // Through the window, as the desktop delivers it, so that the click becomes a menu request.
            QWidget* top = list->window();
            const QPoint at = list->viewport()->mapTo(top, list->viewport()->rect().center());
            QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at);
        } else if (route == "menu key") {
            QTest::keyClick(list, Qt::Key_Menu);
        } else {
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_VERIFY_WITH_TIMEOUT(*opened, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 5000);
    }

    PipeControl control;
};

// Menu positions.
constexpr int kCopy = 1;
constexpr int kSave = 2;
constexpr int kClear = 3;
constexpr int kTrace = 4;

bool ViewOnNewest(QListWidget* list) {
    const QScrollBar* bar = list->verticalScrollBar();
    return bar->value() == bar->maximum() &&
           list->viewport()->rect().intersects(list->visualItemRect(list->item(list->count() - 1)));
}

}  // namespace

class LogViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        servicetest::AllowOwnFaultHandlers();
        root_ = std::make_unique<tvtest::TempRoot>();
        std::filesystem::create_directories(root_->Path() / "var/lib");
    }
    void cleanup() {
        // Never leave a service behind, whatever the test did.
        StopService();
        root_.reset();
    }

    void linesArriveWholeAndTheNewest1000Stay() {
        NamedPipe pipe;
        Pane pane;
        QTRY_VERIFY_WITH_TIMEOUT(pane.Shows("Connected to Tavrel service"), kWait);
        QCOMPARE(pane.First(), QStringLiteral("Connecting to Tavrel service"));

        // A message that the text fills up to its terminator, and one cut to that length.
        pipe.Send(std::wstring(125, L'x') + L"!");
        pipe.Send(std::wstring(200, L'y'));
        QTRY_COMPARE_WITH_TIMEOUT(pane.Last(), QString(126, QLatin1Char('y')), kWait);
        QCOMPARE(pane.Lines().at(pane.Lines().size() - 2), QString(125, QLatin1Char('x')) + "!");

        // 1,001 lines after a clear: the first goes, and the view stays on the newest. Sent in
        // steps the reader keeps up with, as the service's lines come.
        pane.control.Clear();
        for (int sent = 1; sent <= 1001;) {
            const int step = std::min(sent + 99, 1001);
            for (; sent <= step; ++sent) pipe.Send(L"line " + std::to_wstring(sent));
            QTRY_COMPARE_WITH_TIMEOUT(pane.Last(), QStringLiteral("line %1").arg(step), kWait);
        }
        QCOMPARE(pane.List()->count(), 1000);
        QCOMPARE(pane.List()->item(0)->text(), QStringLiteral("line 2"));
        QVERIFY(ViewOnNewest(pane.List()));
        pipe.Send(L"line 1002");
        QTRY_COMPARE_WITH_TIMEOUT(pane.Last(), QStringLiteral("line 1002"), kWait);
        QCOMPARE(pane.List()->item(0)->text(), QStringLiteral("line 3"));
        QVERIFY(ViewOnNewest(pane.List()));

        // Cleared while the lines come: the next line is the first of the emptied list.
        pane.Choose("menu key", kClear);
        QCOMPARE(pane.List()->count(), 0);
        pipe.Send(L"after the clear");
        QTRY_COMPARE_WITH_TIMEOUT(pane.Lines(), QStringList{"after the clear"}, kWait);
    }

    void theRealServiceIsAwaitedWithDotsAndFoundAgainAfterARestart() {
        Pane pane;
        // One dot a second while nobody serves the pipe.
        QTRY_VERIFY_WITH_TIMEOUT(pane.First().startsWith("Connecting to Tavrel service . . "), kWait);
        QCOMPARE(pane.List()->count(), 1);
        QVERIFY(pane.First().endsWith(" ."));

        QCOMPARE(Svc("start"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pane.Shows("Connected to Tavrel service"), kWait);
        QCOMPARE(pane.Lines().at(1), QStringLiteral("Connected to Tavrel service"));
        EventLoadConfig loadConfig;
        loadConfig.Set();
        QTRY_VERIFY_WITH_TIMEOUT(pane.ShowsLineEndingWith(" Updating configuration"), kWait);

        QCOMPARE(Svc("stop"), 0);
        // The next attempts fail: dots on the disconnection line.
        QTRY_VERIFY_WITH_TIMEOUT(pane.Last().startsWith("Tavrel server disconnected . "), kWait);

        QCOMPARE(Svc("start"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(pane.Lines().count("Connected to Tavrel service"), qsizetype{2}, kWait);
        loadConfig.Set();
        QTRY_VERIFY_WITH_TIMEOUT(pane.Lines().filter(" Updating configuration").size() == 2, kWait);
    }

    void theMenuOpensByMouseAndKeyboard_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("right button") << "right button";
        QTest::newRow("menu key") << "menu key";
        QTest::newRow("shift+f10") << "shift+f10";
    }
    void theMenuOpensByMouseAndKeyboard() {
        QFETCH(QString, route);
        DesktopScope desktop;
        NamedPipe pipe;
        Pane pane;
        QTRY_VERIFY_WITH_TIMEOUT(pane.Shows("Connected to Tavrel service"), kWait);
        pipe.Send(L"one");
        QTRY_COMPARE_WITH_TIMEOUT(pane.Last(), QStringLiteral("one"), kWait);

        pane.Choose(route, 0);
        QCOMPARE(pane.List()->count(), 3);
        pane.Choose(route, kCopy);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Connecting to Tavrel service\r\nConnected to Tavrel service\r\none"));
        pane.Choose(route, kClear);
        QCOMPARE(pane.List()->count(), 0);
        QVERIFY(desktop->calls.empty());
    }

    void saveCopiesTheServicesLogFile() {
        DesktopScope desktop;
        Pane pane;
        const std::string log = "1 2026-12-15 10:00:00 Starting\r\n2 2026-12-15 10:00:01 Fin\xC3\xA9shed\r\n";
        std::ofstream(PathFromWide(GetLogPath()), std::ios::binary) << log;
        tvtest::TempDir out;
        const auto saved = out.Path() / "saved.txt";
        std::ofstream(saved) << "older and longer text that must not stay behind the copy";

        // Cancelled: nothing is written.
        pane.Choose("menu key", kSave);
        QCOMPARE(desktop->calls.size(), std::size_t{1});
        QCOMPARE(desktop->calls[0].kind, std::string("save"));
        QCOMPARE(Q(desktop->calls[0].caption), QStringLiteral("Save Log As"));
        QCOMPARE(Q(desktop->calls[0].text), QStringLiteral("log.txt"));
        QCOMPARE(desktop->calls[0].owner, static_cast<QWidget*>(pane.List()));

        desktop->fileAnswers.push_back(ToWide(saved.string()));
        pane.Choose("menu key", kSave);
        QCOMPARE(servicetest::ReadFile(saved), log);
        QVERIFY(desktop->Boxes().empty());

        // A copy that fails says so: where to, and why.
        const std::wstring nowhere = ToWide((out.Path() / "no such folder" / "log.txt").string());
        desktop->fileAnswers.push_back(nowhere);
        pane.Choose("menu key", kSave);
        QCOMPARE(desktop->Boxes().size(), std::size_t{1});
        QVERIFY2(desktop->Boxes()[0].text.starts_with(L"The log cannot be saved to " + nowhere +
                                                      L": No such file or directory "),
                 ToNarrow(desktop->Boxes()[0].text).c_str());

        // So does a log that cannot be read.
        std::filesystem::remove(PathFromWide(GetLogPath()));
        desktop->fileAnswers.push_back(ToWide(saved.string()));
        pane.Choose("menu key", kSave);
        QCOMPARE(desktop->Boxes().size(), std::size_t{2});
        QVERIFY2(desktop->Boxes()[1].text.starts_with(L"The service's log " + GetLogPath() +
                                                      L" cannot be read: No such file or directory "),
                 ToNarrow(desktop->Boxes()[1].text).c_str());
    }

    void theTraceMutexIsHeldBetweenTwoChoices() {
        DesktopScope desktop;
        auto account = mailtest::NewAccount();
        Config config;
        auto queue = std::make_shared<Pop3Queue>();
        queue->Name() = L"Traced";
        queue->Details() = {L"localhost", ToWide(account.user), ToWide(account.password), true};
        config.GetQueues().Add(queue);
        SaveConfig(config);
        QCOMPARE(Svc("start"), 0);
        Pane pane;
        QTRY_VERIFY_WITH_TIMEOUT(pane.Shows("Connected to Tavrel service"), kWait);
        const auto trace = PathFromWide(GetTracePath());

        pane.Choose("shift+f10", kTrace);
        QVERIFY(pane.control.IsTracing());
        QVERIFY(desktop->calls.empty());
        {
            MutexTrace other;
            QVERIFY(!other.Create());
        }
        // Set rather than pulsed: held until the service waits for it.
        EventCheckMail check;
        check.Set();
        QTRY_VERIFY_WITH_TIMEOUT(pane.ShowsLineEndingWith(" Finished"), kWait);
        QVERIFY(std::filesystem::exists(trace));
        QVERIFY(std::filesystem::file_size(trace) > 0);

        // Let go: the data folder opens, once, and the next check writes no trace.
        pane.Choose("shift+f10", kTrace);
        QVERIFY(!pane.control.IsTracing());
        QCOMPARE(desktop->calls.size(), std::size_t{1});
        QCOMPARE(desktop->calls[0].kind, std::string("open-url"));
        QCOMPARE(Q(desktop->calls[0].text), Q(GetDataFolder()));
        {
            MutexTrace other;
            QVERIFY(other.Create());
        }
        std::filesystem::remove(trace);
        check.Set();
        QTRY_COMPARE_WITH_TIMEOUT(pane.Lines().filter(QRegularExpression(" Finished$")).size(), qsizetype{2}, kWait);
        QVERIFY(!std::filesystem::exists(trace));
    }

private:
    // tavrel-svc with one command word; its exit code.
    int Svc(const std::string& command) {
        tvtest::TempDir output;
        servicetest::Child tool(tvtest::BinaryPath("tavrel-svc"), {command}, output.Path());
        const auto code = tool.WaitForExit(90s);
        if (code != 0) qWarning("tavrel-svc %s: %s%s", command.c_str(), tool.Output().c_str(), tool.Errors().c_str());
        return code.value_or(-1);
    }

    std::unique_ptr<tvtest::TempRoot> root_;
};

TAVREL_MANAGER_TEST_MAIN(LogViewTest)
#include "LogViewTest.moc"
