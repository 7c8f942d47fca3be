#pragma once
#include <string>
#include <vector>

// The manager from its arguments to its exit code, once the QApplication exists: the user's rights,
// the single-instance lock "Tavrel", the application object with the main window, and the event
// loop. 1 when the manager may not or cannot run.
//
// Argument (for the program's tests): "--show-help=TOPIC" opens the help window at TOPIC once the
// main window is up.
int ManagerMain(const std::vector<std::wstring>& arguments);

// The program's entry: makes the QApplication (exit 1 with a message when there is no display)
// and runs ManagerMain.
int RunManager(int argc, char** argv);
