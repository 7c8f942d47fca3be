#pragma once
#include "support/ScriptedDesktop.h"

#include <QString>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

class QImage;
class QWidget;

namespace managertest {

// A scripted desktop installed for one test, removed with the object.
class DesktopScope {
public:
    DesktopScope();
    ~DesktopScope();
    ScriptedDesktop& operator*() { return *desktop_; }
    ScriptedDesktop* operator->() { return desktop_.get(); }

private:
    std::shared_ptr<ScriptedDesktop> desktop_;
};

// Runs `steps` once a modal window is up, from inside its event loop, then returns. The window may
// stay up as long as its work takes (a check's progress window does); one left up after a failure,
// or for two minutes, is ended by the modal watch, so a failing test ends instead of hanging.
// `besides`, when given, is a modal window already up that does not count (the one whose steps
// open the next, later than at once, as a mnemonic does).
void WhenModal(std::function<void(QWidget* modal)> steps, QWidget* besides = nullptr);

// Runs `steps` once a popup menu is open, from inside its event loop; given up when none opens within
// 10 seconds. A popup still open 10 seconds after the steps is closed, so a failing test ends
// instead of hanging.
void WhenPopup(std::function<void(QWidget* popup)> steps);

// The control `id` of `window` as a widget type; fails the test when missing.
template <class Widget>
Widget* Find(QWidget* window, int id);

// Writes a picture of the window to the build's test-output folder as NAME.png and returns its
// path. Meant for runs under Xvfb, where the window is drawn by the real X server.
QString SavePicture(QWidget* window, const QString& name);
// Writes the image there as NAME.png and returns its path.
QString SaveImage(const QImage& image, const QString& name);

// Readies the modal `window` with `prepare`, lets it draw, keeps its title in `title` when given
// and saves its picture as NAME.png; returns the picture's path.
template <class Prepare>
QString PictureOfModal(QWidget* window, const QString& name, Prepare prepare, QString* title = nullptr) {
    prepare(window);
    QTest::qWait(200);
    if (title) *title = window->windowTitle();
    return SavePicture(window, name);
}

inline QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

}  // namespace managertest

// A test program's main: the manager's QApplication and application object, then the tests.
#define TAVREL_MANAGER_TEST_MAIN(TestClass)               \
    int main(int argc, char** argv) {                      \
        return managertest::RunTests<TestClass>(argc, argv); \
    }

#include "support/ManagerTestMain.h"
#include "support/ManagerTestFind.h"
