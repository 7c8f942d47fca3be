/*
 * Implements the single application object. The constructor refuses a second one or a missing
 * QApplication, and records itself in a file-level pointer that GetApp returns. Bind adds a
 * window-to-object entry and drops it when the window's destroyed signal fires. The destructor
 * deletes the windows still mapped.
 */
#include "manager/windows/CWinApp.h"

#include "base/Exception.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <vector>

namespace {
// Set and read on the window thread only.
CWinApp* application = nullptr;
}  // namespace

CWinApp::CWinApp() {
    if (application) {
        throw Exception(L"Error!  An instance of CWinApp (or a class derived from CWinApp) is already running");
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw Exception(L"The window framework has not been successfully initialised.");
    }
    application = this;
}

CWinApp::~CWinApp() {
    std::vector<QWidget*> alive;
    // The windows are copied out and the map is cleared first, so the destroyed handlers that the
    // deletes set off find nothing left to erase.
    for (const auto& entry : windows_) alive.push_back(const_cast<QWidget*>(entry.first));
    windows_.clear();
    for (QWidget* window : alive) {
        // A child goes with its parent: delete only what is still there.
        bool stillThere = false;
        // All widgets are searched for each window, since deleting a parent has already deleted
        // any of its children that were mapped.
        for (QWidget* top : QApplication::allWidgets())
            if (top == window) stillThere = true;
        if (stillThere) delete window;
    }
    if (application == this) application = nullptr;
}

int CWinApp::RunMessageLoop() { return QApplication::exec(); }

void CWinApp::Bind(QWidget* window, CWnd* object) {
    if (!window) return;
    windows_[window] = object;
    // The handler acts only while this object is still the application, so a window destroyed
    // later does not touch the map of an application object that has already gone.
    QObject::connect(window, &QObject::destroyed, window, [this, window] {
        if (application == this) windows_.erase(window);
    });
}

void CWinApp::UnbindObject(const CWnd* object) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second == object) {
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
}

CWnd* CWinApp::Lookup(const QWidget* window) const {
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second;
}

CWinApp* GetApp() { return application; }

void PostQuitMessage(int code) {
    // Queued on the application object, the exit runs only after the current event handler
    // returns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
                              Qt::QueuedConnection);
}
