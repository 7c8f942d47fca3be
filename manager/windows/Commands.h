#pragma once

// The command identifiers and notification codes that the manager's windows exchange. They keep
// the numbers that the dialog templates and the account wizard's pages use.

// Standard buttons of every dialog.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDHELP = 9;
// Answers of a message box besides OK and Cancel.
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Notification codes that come with a command from a control.
inline constexpr int BN_CLICKED = 0;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int EN_CHANGE = 0x300;

// Notifications of a wizard page.
inline constexpr int PSN_SETACTIVE = -200;
inline constexpr int PSN_KILLACTIVE = -201;
inline constexpr int PSN_HELP = -205;
inline constexpr int PSN_WIZBACK = -206;
inline constexpr int PSN_WIZNEXT = -207;
inline constexpr int PSN_WIZFINISH = -208;

// Buttons a wizard page asks for when it becomes active.
inline constexpr int PSWIZB_BACK = 1;
inline constexpr int PSWIZB_NEXT = 2;
inline constexpr int PSWIZB_FINISH = 4;
