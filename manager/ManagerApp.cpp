/*
 * Registers the print and message action editors and the account wizard, then creates and shows
 * the main window; a failed creation throws.
 */
#include "manager/ManagerApp.h"

#include "base/Exception.h"
#include "manager/AccountWizard.h"
#include "manager/MessageActionEditors.h"
#include "manager/PrintActionEditors.h"

ManagerApp::ManagerApp() {
    RegisterPrintActionEditors();
    RegisterMessageActionEditors();
    RegisterAccountWizard();
    if (!mainFrame_.Create(nullptr)) throw Exception(L"Unable to create the main window", TV_HERE);
    mainFrame_.ShowWindow(true);
}
