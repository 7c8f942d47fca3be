#pragma once
#include "manager/windows/WheelGuard.h"

#include <QApplication>

// The program's QApplication. Every handler of the framework catches its own exceptions; notify
// is the last line for anything that comes through a Qt path the framework does not wrap: what it
// catches is shown, and the event counts as not handled. The wheel rule (WheelGuard) holds for
// every window of the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    WheelGuard wheelGuard_;
};
