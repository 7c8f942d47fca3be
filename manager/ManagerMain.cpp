/*
 * Takes the manager from its command line to an exit code. RunManager installs a Qt message
 * handler, builds the Application, turns Qt's arguments into wide strings and calls ManagerMain.
 * ManagerMain checks the user's desktop access, takes a named mutex so that a second copy refuses
 * to start, builds ManagerApp, queues the help window when a "--show-help=" argument asks for it,
 * and runs the event loop until the main window ends it. Any exception is shown to the user and
 * gives exit code 1. QtMessages passes every message except a fatal one to the handler that was
 * installed before it.
 */
#include "manager/ManagerMain.h"

#include "base/Exception.h"
#include "common/Mutex.h"
#include "base/Strings.h"
#include "manager/AccessProblem.h"
#include "manager/ManagerApp.h"
#include "manager/OpenHelp.h"
#include "manager/windows/Application.h"
#include "manager/windows/Boundary.h"
#include "manager/windows/DesktopServices.h"
#include "manager/windows/ParseInt32.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Only the first argument with the option counts, and the loop returns on it whatever ParseInt32
// makes of its rest, so no later argument is tried: "--show-help=12" gives 12.
std::optional<int> HelpTopicArgument(const std::vector<std::wstring>& arguments) {
    static const std::wstring kOption = L"--show-help=";
    for (const auto& argument : arguments) {
        // rfind with position 0 matches only at the very start, so this is a prefix test.
        if (argument.rfind(kOption, 0) == 0) return ParseInt32(argument.substr(kOption.size()));
    }
    return std::nullopt;
}

// The text goes both to the terminal, as UTF-8, and to a message box; stderr is flushed first so
// the line is out before the modal box blocks.
void Refuse(const std::wstring& text) {
    std::fprintf(stderr, "tavrel-manager: %s\n", ToNarrow(text, CP_UTF8).c_str());
    std::fflush(stderr);
    Desktop().MessageBox(nullptr, text, L"Tavrel Error", DesktopServices::Buttons::Ok, DesktopServices::Icon::None);
}

// The handler that was in place before QtMessages; when it is null, non-fatal messages are
// dropped.
QtMessageHandler qtHandler = nullptr;

// Qt ends the program on a fatal error (no display to connect to, for one): say so and end with 1
// instead of aborting.
void QtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (qtHandler) qtHandler(type, context, message);
        return;
    }
    // toLocal8Bit converts the message to the terminal's local encoding.
    std::fprintf(stderr, "tavrel-manager: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int ManagerMain(const std::vector<std::wstring>& arguments) {
    try {
        // The access check comes before the lock and before any window is made.
        if (auto problem = AccessProblem(platform::users::CheckDesktopAccess())) {
            Refuse(*problem);
            return 1;
        }
        // The lock lasts as long as `instance`, that is until the event loop has returned, so it
        // covers the whole run.
        Mutex instance(L"Tavrel");
        if (!instance.Create()) {
            Desktop().MessageBox(nullptr, L"Another instance of Tavrel is already running", L"Tavrel Error",
                                 DesktopServices::Buttons::Ok, DesktopServices::Icon::None);
            return 1;
        }
        ManagerApp app;
        if (const auto topic = HelpTopicArgument(arguments)) {
            QWidget* window = app.GetMainFrame().GetHwnd();
            // A zero-delay timer runs only once the event loop turns, after the main window is up.
            // With the window as context, the call is dropped if the window is gone, and Guarded
            // keeps a failure in OpenHelp from escaping the event loop.
            QTimer::singleShot(0, window, [window, topic] { Guarded([&] { OpenHelp(window, *topic); }); });
        }
        return app.RunMessageLoop();
    } catch (const Exception& exception) {
        ShowExceptionMessage(exception);
    } catch (...) {
        ShowCurrentException();
    }
    // Reached only after one of the handlers above has shown the exception.
    return 1;
}

int RunManager(int argc, char** argv) {
    // Installed before the Application exists, so that a fatal error while it is being built (no
    // display) already goes through QtMessages.
    qtHandler = qInstallMessageHandler(QtMessages);
    Application application(argc, argv);
    // The main window ends the program, with the code it gives; other windows (help) do not.
    application.setQuitOnLastWindowClosed(false);
    std::vector<std::wstring> arguments;
    // QCoreApplication::arguments needs the application object, so it is read only after
    // `application` is built; its first entry is the program itself.
    for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdWString());
    return ManagerMain(arguments);
}
