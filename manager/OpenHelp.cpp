/*
 * Builds a help page's path from the program's folder and the topic number, and shows it through
 * the desktop services.
 */
#include "manager/OpenHelp.h"

#include "common/Files.h"
#include "manager/windows/DesktopServices.h"

// For example, topic 12 gives "<program folder>/help/12.html".
std::wstring HelpPagePath(int topic) { return GetModuleFolder() + L"/help/" + std::to_wstring(topic) + L".html"; }

void OpenHelp(QWidget* window, int topic) { Desktop().ShowHelp(window, topic, HelpPagePath(topic)); }
