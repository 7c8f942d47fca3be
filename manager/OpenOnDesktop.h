#pragma once
#include <string>

class QWidget;

// Opens a folder (an absolute path) or a web address with the desktop's program for it. Where the
// desktop cannot, a box over `owner` says why and shows the path or address, which can be copied
// from it: `what` names it for the user ("The config folder").
void OpenOnDesktop(QWidget* owner, const std::wstring& what, const std::wstring& target);
