#include "common/actions/ActionRunners.h"

#include "common/actions/ActionRunNotBuilt.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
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
    bool loading = false;  // the module is registering its work: not whole yet
    std::map<std::type_index, ActionRunners::Runner> runners;
    ActionRunners::HtmlPrinter htmlPrinter;
    ActionRunners::SoundStop soundStop;

    // The program has work: its own, or the whole module's.
    bool Filled() const { return !loading && !runners.empty(); }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Loads the module beside the program. Two threads that want work at once load it once, and
// neither sees its work before all of it is registered. A module that failed is tried again next
// time (a repaired installation needs no restart).
void LoadModule(Registry& registry) {
    static std::mutex loading;
    const std::lock_guard lock(loading);
    {
        const std::lock_guard registering(registry.lock);
        if (registry.Filled()) return;
        registry.loading = true;
    }
    const std::wstring path = GetInstallFolder() + kModuleName;
    const auto loaded = platform::module::LoadForProcessLifetime(ToNarrow(path, CP_UTF8));
    {
        const std::lock_guard registering(registry.lock);
        registry.loading = false;
    }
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
        if (registry.Filled()) return find(registry);
    }
    LoadModule(registry);
    const std::lock_guard lock(registry.lock);
    return find(registry);
}

// Puts registered work in its place.
template <class Work>
bool Store(Work Registry::*place, Work work) {
    auto& registry = TheRegistry();
    const std::lock_guard lock(registry.lock);
    registry.*place = std::move(work);
    return true;
}

}  // namespace

void ActionRunners::Register(std::type_index kind, Runner runner) {
    auto& registry = TheRegistry();
    const std::lock_guard lock(registry.lock);
    registry.runners[kind] = std::move(runner);
}

bool ActionRunners::RegisterHtmlPrinter(HtmlPrinter printer) { return Store(&Registry::htmlPrinter, std::move(printer)); }

bool ActionRunners::RegisterSoundStop(SoundStop stop) { return Store(&Registry::soundStop, std::move(stop)); }

void ActionRunners::EnsureLoaded() {
    FindWork<bool>([](const Registry&) { return true; });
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
