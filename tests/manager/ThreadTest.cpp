// Worker threads: a thread starts only when resumed, one never started is not waited for, and
// workers reach windows only by queued calls, so the window thread may wait for them.
#include "manager/windows/Commands.h"
#include "manager/windows/Dialog.h"
#include "manager/windows/DialogTemplates.h"
#include "manager/windows/ProgressThread.h"
#include "manager/windows/TemplateBuilder.h"
#include "manager/windows/WindowPost.h"
#include "support/ManagerTest.h"

#include <QPushButton>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace managertest;

namespace {

// A body that blocks until released.
class BlockingThread : public Thread {
public:
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    std::atomic<bool> ran{false};

    // Release comes before Join so that a body already blocked in Run can return;
    // neverStartedIsNotWaitedFor expects this destructor to return at once for a thread that was
    // never resumed.
    ~BlockingThread() override {
        Release();
        Join();
    }
    std::uint32_t Run() override {
        ran = true;
        std::unique_lock<std::mutex> hold(lock);
        // The predicate form returns at once if Release ran before the wait began, and it ignores
        // spurious wakeups.
        changed.wait(hold, [this] { return released; });
        // startsOnlyWhenResumed reads this back through ExitCode, so it shows that Run's return
        // value becomes the exit code.
        return 7;
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
};

// Posts OK to its dialog, then waits to be cancelled: the dialog's cancel joins it on the window
// thread, which must not deadlock.
class CheckThread : public ProgressThread {
public:
    // When true, Run reports success and ends the dialog at once; cancelJoinsWithoutDeadlock
    // clears it so the worker waits until Cancel.
    bool endBeforeCancel = true;
    std::mutex lock;
    std::condition_variable changed;
    bool cancelled = false;

    ~CheckThread() override {
        Cancel();
        Join();
    }
    std::uint32_t Run() override {
        if (endBeforeCancel) {
            // Success is set before PostEnd so that Succeeded already holds when DoModal returns.
            SetSuccess(true);
            PostEnd();
            return 0;
        }
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return cancelled; });
        // A post after the dialog has gone is dropped.
        PostEnd();
        return 0;
    }
    void Cancel() override {
        std::lock_guard<std::mutex> hold(lock);
        cancelled = true;
        changed.notify_all();
    }
};

class ProgressDialog : public Dialog {
public:
    // Template 9501 is registered in initTestCase, which runs before any dialog is built.
    ProgressDialog(CheckThread& thread) : Dialog(9501, nullptr), thread_(thread) {}
    bool OnInitDialog() override {
        // The dialog handle is given to the worker before Resume, so the worker's PostEnd already
        // has a window to post to.
        thread_.SetDialog(GetHwnd());
        thread_.Resume();
        return Dialog::OnInitDialog();
    }
    void OnCancel() override {
        // Cancel must come before Join: the worker waits on cancelled, so joining first would
        // block the window thread for good.
        thread_.Cancel();
        thread_.Join();
        EndDialog(IDCANCEL);
    }

private:
    CheckThread& thread_;
};

}  // namespace

class ThreadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        DialogTemplates::Register(9501, [](TemplateBuilder& b) {
            b.Label(L"Checking account details");
            b.MarqueeProgress(1042);
            auto row = b.Row();
            row.Stretch();
            row.Button(IDCANCEL, L"Cancel");
        });
    }

    void neverStartedIsNotWaitedFor() {
        {
            BlockingThread thread;
            QVERIFY(!thread.Started());
            // Nothing releases it: destroying it must not wait.
        }
        // Reaching this line shows that the destructor returned although nothing released the
        // body.
        QVERIFY(true);
    }

    void startsOnlyWhenResumed() {
        BlockingThread thread;
        // The 20 ms wait gives a thread that started too early time to set ran.
        QTest::qWait(20);
        QVERIFY(!thread.ran);
        thread.Resume();
        // A second Resume must neither fail nor start Run again.
        thread.Resume();
        thread.Release();
        thread.Join();
        QVERIFY(thread.ran);
        QCOMPARE(thread.ExitCode(), std::uint32_t{7});
    }

    void postsRunOnTheWindowThread() {
        QWidget window;
        WindowPost post(&window);
        std::atomic<int> ran{0};
        bool onWindowThread = false;
        std::thread worker([&] {
            post.Post([&](QWidget* target) {
                onWindowThread = target->thread() == QThread::currentThread();
                ++ran;
            });
        });
        worker.join();
        // Posts are queued and not run on the worker thread, so nothing has run until the event
        // loop turns; QTRY_COMPARE spins it.
        QCOMPARE(ran.load(), 0);
        QTRY_COMPARE(ran.load(), 1);
        QVERIFY(onWindowThread);
    }

    void postsToAGoneWindowAreDropped() {
        auto* window = new QWidget();
        WindowPost post(window);
        std::atomic<int> ran{0};
        QVERIFY(post.Post([&](QWidget*) { ++ran; }));
        delete window;
        // Once the window is deleted, Post returns false; the earlier queued call is also dropped,
        // so ran stays 0.
        QVERIFY(!post.Post([&](QWidget*) { ++ran; }));
        QTest::qWait(20);
        QCOMPARE(ran.load(), 0);
    }

    void workerEndsItsDialog() {
        DesktopScope desktop;
        CheckThread thread;
        ProgressDialog dialog(thread);
        // The worker's posted end closes the modal dialog with IDOK.
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDOK});
        QVERIFY(thread.Succeeded());
    }

    void cancelJoinsWithoutDeadlock() {
        DesktopScope desktop;
        CheckThread thread;
        thread.endBeforeCancel = false;
        ProgressDialog dialog(thread);
        // Escape reaches OnCancel while the worker is blocked; it returns only because Cancel
        // wakes the worker before Join.
        WhenModal([&](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
        QCOMPARE(dialog.DoModal(), std::intptr_t{IDCANCEL});
        QVERIFY(!thread.Succeeded());
    }
};

TAVREL_MANAGER_TEST_MAIN(ThreadTest)
#include "ThreadTest.moc"
