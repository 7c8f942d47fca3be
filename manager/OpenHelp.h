#pragma once
#include <string>

class QWidget;

// The help page of a topic: help/<topic>.html in the folder of the running program (never the
// current folder).
std::wstring HelpPagePath(int topic);

// Opens the help window at the topic's page, over `window`. A missing page is said in the window.
void OpenHelp(QWidget* window, int topic);
