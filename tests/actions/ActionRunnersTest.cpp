/*
 * Checks that a kind built on ActionKind, which leaves its work to ActionRunners, throws an
 * Exception naming the action until work is registered. After Register, each Run calls the
 * registered member function on the action. Unregistered counts those calls in performed. The null
 * message and protocol do no harm here because Perform never touches them.
 */
#include "common/actions/ActionKind.h"
#include "common/actions/ActionRunners.h"
#include "base/Exception.h"
#include "service/accounts/Config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct NoSettings {};

// A kind that leaves its work to ActionRunners; this program registers none for it until a test does.
class Unregistered : public ActionKind<Unregistered, NoSettings> {
public:
    // The table names the kind's element "unregistered" and lists no settings.
    static const ActionTable<Settings> kTable;
    using ActionKind::ActionKind;
    std::wstring GetName(bool) const override { return L"Unregistered"; }
    int GetIconId() const override { return 0; }
    std::wstring GetDescription() const override { return {}; }
    void Perform(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) { ++performed; }
    int performed = 0;
};
const ActionTable<NoSettings> Unregistered::kTable{L"unregistered", {}};

TEST(ActionRunners, AKindWithoutRegisteredWorkFailsClearlyUntilItIsRegistered) {
    Unregistered action;
    std::shared_ptr<Message> message;
    std::shared_ptr<MailProtocol> protocol;
    Config config;
    try {
        action.Run(message, protocol, config);
        FAIL() << "ran without registered work";
    } catch (const Exception& e) {
        EXPECT_NE(e.GetMessage().find(L"Running the action \"Unregistered\" is not built yet"), std::wstring::npos)
            << e.GetMessage();
    }
    // Registers the member function; both runs after this reach Perform, so performed ends at 2.
    ActionRunners::Register(&Unregistered::Perform);
    action.Run(message, protocol, config);
    action.Run(message, protocol, config);
    EXPECT_EQ(action.performed, 2);
}

}  // namespace
