#include "common/ActionRunners.h"

#include "common/ActionRunNotBuilt.h"
#include "common/Exception.h"
#include "common/Files.h"
#include "common/Strings.h"
#include "platform/module/ProcessModule.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

constexpr wchar_t kModuleName[] = L"tavrel-actions.so";

// Filled before main in a program linked with the work, or by the module's loading, from any
// thread while others run actions: every access holds the lock.
struct Registry {
    std::mutex lock;
    bool filled = false;  // the program has work: its own, or the module's
    std::map<std::type_index, ActionRunners::Runner> runners;
    ActionRunners::HtmlPrinter htmlPrinter;
    ActionRunners::SoundStop soundStop;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Loads the module beside the program. Two threads that want work at once load it once; a module
// that failed is tried again next time (a repaired installation needs no restart).
void LoadModule() {
    static std::mutex loading;
    const std::lock_guard lock(loading);
    const std::wstring path = GetInstallFolder() + kModuleName;
    const auto loaded = platform::module::LoadForProcessLifetime(ToNarrow(path, CP_UTF8));
    if (!loaded) {
        throw Exception(L"Unable to load the actions' work from " + path + L": " + ToWide(loaded.GetError().text, CP_UTF8),
                        TV_HERE);
    }
}

// The registered work that `find` picks, after loading the module when the program has no work.
template <class Work, class Find>
Work FindWork(const Find& find) {
    auto& registry = TheRegistry();
    {
        const std::lock_guard lock(registry.lock);
        if (registry.filled) return find(registry);
    }
    LoadModule();
    const std::lock_guard lock(registry.lock);
    return find(registry);
}

}  // namespace

void ActionRunners::Register(std::type_index kind, Runner runner) {
    auto& registry = TheRegistry();
    const std::lock_guard lock(registry.lock);
    registry.runners[kind] = std::move(runner);
    registry.filled = true;
}

bool ActionRunners::RegisterHtmlPrinter(HtmlPrinter printer) {
    auto& registry = TheRegistry();
    const std::lock_guard lock(registry.lock);
    registry.htmlPrinter = std::move(printer);
    registry.filled = true;
    return true;
}

bool ActionRunners::RegisterSoundStop(SoundStop stop) {
    auto& registry = TheRegistry();
    const std::lock_guard lock(registry.lock);
    registry.soundStop = std::move(stop);
    registry.filled = true;
    return true;
}

void ActionRunners::Run(IAction& action, std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol,
                        Config& config) {
    const std::type_index kind(typeid(action));
    const auto runner = FindWork<Runner>([&](const Registry& registry) {
        const auto found = registry.runners.find(kind);
        return found == registry.runners.end() ? Runner() : found->second;
    });
    if (!runner) ThrowRunNotBuilt(action);
    runner(action, message, protocol, config);
}

void ActionRunners::PrintHtml(const std::wstring& html, const std::wstring& printer) {
    const auto print = FindWork<HtmlPrinter>([](const Registry& registry) { return registry.htmlPrinter; });
    if (!print) throw Exception(std::wstring(kModuleName) + L" has no HTML printing", TV_HERE);
    print(html, printer);
}

void ActionRunners::StopSound() {
    SoundStop stop;
    {
        auto& registry = TheRegistry();
        const std::lock_guard lock(registry.lock);
        stop = registry.soundStop;
    }
    if (stop) stop();
}
