#pragma once
#include "manager/windows/Application.h"
#include "manager/windows/CWinApp.h"
#include "platform/sound/SoundPlayer.h"

#include <QTest>

namespace managertest {

template <class TestClass>
int RunTests(int argc, char** argv) {
    Application application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    CWinApp framework;
    // Sounds are played for real, on a device that every machine has.
    platform::sound::ProcessPlayer().SetDevice("null");
    TestClass tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace managertest
