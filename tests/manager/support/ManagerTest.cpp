#include "support/ManagerTest.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace managertest {

namespace {

// Ends a modal window as its Cancel would.
void EndModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
    else modal->close();
}

// A modal window that nothing drives any more holds the test in its loop until CTest's time-out.
// Once the test has failed, a modal window still up is ended within a second, so nested windows
// unwind and the failure ends the test. One that stays the active modal window for two minutes
// fails the test and is ended (no steps take that long inside one window).
void WatchModals() {
    static QPointer<QTimer> watch;
    if (watch) return;
    watch = new QTimer(QApplication::instance());
    watch->setInterval(1000);
    QObject::connect(watch, &QTimer::timeout, [] {
        static QPointer<QWidget> seen;
        static int seconds = 0;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            seen = nullptr;
            return;
        }
        if (modal != seen) {
            seen = modal;
            seconds = 0;
        }
        if (QTest::currentTestFailed()) {
            qWarning("a modal window was still open after a failure: ended");
        } else if (++seconds >= 120) {
            QTest::qFail("a modal window stayed up for two minutes: ended", __FILE__, __LINE__);
        } else {
            return;
        }
        seen = nullptr;
        EndModal(modal);
    });
    watch->start();
}

// The test function and data row that are running, to tell steps that outlived theirs.
QByteArray CurrentTest() {
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    return QByteArray(function ? function : "") + '/' + (tag ? tag : "");
}

}  // namespace

DesktopScope::DesktopScope() : desktop_(std::make_shared<ScriptedDesktop>()) { SetDesktop(desktop_); }

DesktopScope::~DesktopScope() { SetDesktop(nullptr); }

void WhenModal(std::function<void(QWidget* modal)> steps, QWidget* besides) {
    WatchModals();
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, steps = std::move(steps), besides, owner = CurrentTest()] {
        // Steps whose window never came (a step before it failed) must not take another test's
        // windows, nor, after a failure, drive a window they were not written for.
        if (CurrentTest() != owner) {
            qWarning("steps for a modal window that never opened were dropped");
            poll->stop();
            poll->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == besides) return;
        poll->stop();
        poll->deleteLater();
        if (QTest::currentTestFailed()) {
            qWarning("a modal window opened after a failure: ended instead of driven");
            EndModal(modal);
            return;
        }
        steps(modal);
    });
    poll->start();
}

void WhenPopup(std::function<void(QWidget* popup)> steps) {
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(5);
    // A popup that never opens must not take the steps meant for it to a later one.
    QTimer::singleShot(10000, poll, [poll] {
        qWarning("no popup opened");
        poll->stop();
        poll->deleteLater();
    });
    QObject::connect(poll, &QTimer::timeout, poll, [poll, steps = std::move(steps)] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> guard(popup);
        steps(popup);
        QTimer::singleShot(10000, QApplication::instance(), [guard] {
            if (guard && guard->isVisible()) {
                qWarning("a popup was still open: closed");
                guard->close();
            }
        });
    });
    poll->start();
}

QString SavePicture(QWidget* window, const QString& name) {
    // Under X the picture comes from the server, as the screen shows it; elsewhere Qt draws it.
    QScreen* screen = window->screen();
    const bool onX = QGuiApplication::platformName() == QStringLiteral("xcb");
    const QPixmap picture = onX && screen ? screen->grabWindow(window->winId()) : window->grab();
    return SaveImage(picture.toImage(), name);
}

QString SaveImage(const QImage& image, const QString& name) {
    const QString folder = QString::fromStdString(tvtest::BinaryPath("test-output").string());
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

}  // namespace managertest
