/*
 * Installs the wheel filter on the whole application for its lifetime and wraps each event
 * delivery in Guarded.
 */
#include "manager/windows/Application.h"

#include "manager/windows/Boundary.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { installEventFilter(&wheelGuard_); }

Application::~Application() { removeEventFilter(&wheelGuard_); }

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    // If the delivery threw, handled stays false.
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
