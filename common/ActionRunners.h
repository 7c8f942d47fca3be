#pragma once
#include "common/IAction.h"

#include <functional>
#include <memory>
#include <typeindex>

// The work of the action kinds that need the engine's facilities (printing, mail, programs,
// sound). ActionRuns.cpp registers it in every program that runs actions; the manager, which only
// edits them, links none of it and so none of the libraries behind it.
class ActionRunners {
public:
    using Runner = std::function<void(IAction& action, std::shared_ptr<Message>& message,
                                      std::shared_ptr<MailProtocol>& protocol, Config& config)>;

    template <class Kind>
    static bool Register(void (Kind::*perform)(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&)) {
        Register(std::type_index(typeid(Kind)),
                 [perform](IAction& action, std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol,
                           Config& config) { (static_cast<Kind&>(action).*perform)(message, protocol, config); });
        return true;
    }
    static void Register(std::type_index kind, Runner runner);

    // Runs the work registered for the action's kind. Throws when there is none.
    static void Run(IAction& action, std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol,
                    Config& config);
};
