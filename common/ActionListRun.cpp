#include "common/ActionList.h"

#include "common/CheckedCast.h"
#include "common/Exception.h"
#include "common/Log.h"
#include "common/Strings.h"
#include "service/Message.h"

#include <exception>

namespace {
// A log that cannot even be created must not stop the list as well.
void LogFailure(const std::wstring& text) {
    try {
        Log::Instance().SendMsg(text);
    } catch (...) {
    }
}
}  // namespace

void ActionList::Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) {
    // A copy, so that a child cannot pull the list from under the walk.
    const auto actions = actions_;
    for (const auto& child : actions) {
        try {
            CheckedCast<IAction>(child, 1016, L"actions")->Run(message, protocol, config);
        } catch (const Exception& e) {
            LogFailure(e.GetMessage());
        } catch (const std::exception& e) {
            LogFailure(ToWide(e.what()));
        } catch (...) {
            LogFailure(L"Unknown exception handling message.");
        }
        // Actions may leave another part current; the next one starts from the whole message.
        message->SelectPart(0);
    }
}
