#pragma once
#include "manager/windows/Application.h"
#include "manager/windows/CWinApp.h"

#include <QTest>

namespace managertest {

template <class TestClass>
int RunTests(int argc, char** argv) {
    Application application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    CWinApp framework;
    TestClass tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace managertest
