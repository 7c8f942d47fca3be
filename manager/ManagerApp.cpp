#include "manager/ManagerApp.h"

#include "common/Exception.h"
#include "manager/PrintActionEditors.h"

ManagerApp::ManagerApp() {
    RegisterPrintActionEditors();
    if (!mainFrame_.Create(nullptr)) throw Exception(L"Unable to create the main window", TV_HERE);
    mainFrame_.ShowWindow(true);
}
