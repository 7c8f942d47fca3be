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

DesktopScope::DesktopScope() : desktop_(std::make_shared<ScriptedDesktop>()) { SetDesktop(desktop_); }

DesktopScope::~DesktopScope() { SetDesktop(nullptr); }

void WhenModal(std::function<void(QWidget* modal)> steps, QWidget* besides) {
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, steps = std::move(steps), besides] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == besides) return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> guard(modal);
        steps(modal);
        QTimer::singleShot(10000, QApplication::instance(), [guard] {
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()); dialog && dialog->isVisible()) {
                qWarning("a modal window was still open: rejected");
                dialog->done(QDialog::Rejected);
            }
        });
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
    const QString folder = QString::fromStdString(tvtest::BinaryPath("test-output").string());
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Under X the picture comes from the server, as the screen shows it; elsewhere Qt draws it.
    QScreen* screen = window->screen();
    const bool onX = QGuiApplication::platformName() == QStringLiteral("xcb");
    const QPixmap picture = onX && screen ? screen->grabWindow(window->winId()) : window->grab();
    picture.save(path);
    return path;
}

}  // namespace managertest
