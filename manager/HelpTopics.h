#pragma once

// The help topics of the manager's windows; each is a page help/<topic>.html beside the program.
namespace help {
inline constexpr int kMainWindow = 20;
inline constexpr int kNamePage = 80;
inline constexpr int kAccountDetailPage = 90;
inline constexpr int kRulesPage = 100;
inline constexpr int kActionsPage = 110;
inline constexpr int kPrintBody = 120;
inline constexpr int kPrintAttachments = 130;
inline constexpr int kPlaySound = 140;
inline constexpr int kIntervalPage = 170;
inline constexpr int kObjectSelector = 180;
inline constexpr int kSaveMessage = 200;
inline constexpr int kRunProgram = 210;
inline constexpr int kOptions = 220;
inline constexpr int kForwardMessage = 220;  // the same page as the options
inline constexpr int kMoveMessage = 230;
}  // namespace help
