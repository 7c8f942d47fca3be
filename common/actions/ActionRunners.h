#pragma once
#include "common/actions/IAction.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

// The work of the action kinds that need the engine's facilities (printing, mail, programs,
// sound), and of the service's "print" command. ActionRuns.cpp registers it: linked into a test
// program, before main; in the service, from the module "tavrel-actions.so" beside the program,
// which the service loads before it checks or prints anything, since a check that could not act
// would use the mail up. The manager, which only edits actions, has none of it.
class ActionRunners {
public:
    using Runner = std::function<void(IAction& action, std::shared_ptr<Message>& message,
                                      std::shared_ptr<MailProtocol>& protocol, Config& config)>;
    using HtmlPrinter = std::function<void(const std::wstring& html, const std::wstring& printer)>;
    using SoundStop = std::function<void()>;

    template <class Kind>
    static bool Register(void (Kind::*perform)(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&)) {
        Register(std::type_index(typeid(Kind)),
                 [perform](IAction& action, std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol,
                           Config& config) { (static_cast<Kind&>(action).*perform)(message, protocol, config); });
        return true;
    }
    static void Register(std::type_index kind, Runner runner);
    static bool RegisterHtmlPrinter(HtmlPrinter printer);
    static bool RegisterSoundStop(SoundStop stop);

    // Makes sure the program has the work, loading the module when it has none; throws the
    // loader's failure, naming the module.
    static void EnsureLoaded();
    // Runs the work registered for the action's kind, loading the module first when nothing is.
    // Throws when the module cannot be loaded or has no work for the kind.
    static void Run(IAction& action, std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol,
                    Config& config);
    // Prints an HTML document on the printer, as Run finds its work.
    static void PrintHtml(const std::wstring& html, const std::wstring& printer);
    // Ends a sound that an action started. Loads nothing: without the work, no sound was started.
    static void StopSound();
};
