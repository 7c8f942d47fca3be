#include "common/ActionRunners.h"

#include "common/ActionRunNotBuilt.h"

#include <map>
#include <utility>

namespace {
// Filled by static initialisation before main, only read afterwards, from any thread.
std::map<std::type_index, ActionRunners::Runner>& Runners() {
    static std::map<std::type_index, ActionRunners::Runner> runners;
    return runners;
}
}  // namespace

void ActionRunners::Register(std::type_index kind, Runner runner) { Runners()[kind] = std::move(runner); }

void ActionRunners::Run(IAction& action, std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol,
                        Config& config) {
    const auto found = Runners().find(std::type_index(typeid(action)));
    if (found == Runners().end()) ThrowRunNotBuilt(action);
    found->second(action, message, protocol, config);
}
