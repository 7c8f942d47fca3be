// Start-up and log burst of the desktop manager, measured from outside its process: the optimised
// tavrel-manager on a private Xvfb, beside a running service (started by the service launcher in a
// private root) whose configuration, written by Config, holds 100 POP3 accounts on the Dovecot of
// scripts/with-peers.sh, each with a mailbox of 100 small messages.
//
// One repetition is one start of the manager, the service freshly started with an empty database:
//   window_ms (the time)  spawn to the MapNotify of the main window
//   window_cpu_ms         processor time of all its threads up to that map, and
//   window_runqueue_ms    the time they waited for a processor meanwhile: how much of window_ms
//                         the machine's other load took
//   answer_ms             spawn to the window's first answer to a _NET_WM_PING: start-up, first
//                         paint and event loop all done
//   then the service checks every account (EventCheckMail): 100 x (100 + 4) = 10,400 lines through
//   the status pipe into the log view
//   lines                 lines the service wrote meanwhile (its log file, followed across removals)
//   burst_s               from the check request to the last account's "Finished"
//   ping_p50_ms, ping_p99_ms, ping_max_ms
//                         round trips of _NET_WM_PING, sent one after another through the burst:
//                         how long the window thread leaves the window without an answer
//   rss_start_MiB         the manager's resident memory once its window answers
//   peak_rss_MiB          its peak (VmHWM) once the burst is shown
// The medians over the repetitions (10 by default) are the figures.
#include "common/Event.h"
#include "common/Files.h"
#include "common/NamedPipe.h"
#include "base/Strings.h"
#include "base/SystemErrorText.h"
#include "platform/fs/UniqueFd.h"
#include "platform/ipc/PipeSocket.h"
#include "platform/service/ServiceClient.h"
#include "platform/service/ServiceStatus.h"
#include "service/accounts/Config.h"
#include "service/accounts/Pop3Queue.h"
#include "service/accounts/PrintedMessageDatabase.h"

#include "bench/support/BenchPeers.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace svc = platform::service;
using platform::fs::UniqueFd;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kAccounts = 100;
constexpr int kMessagesPerAccount = 100;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// ---- processes ---------------------------------------------------------------------------------

// Starts `program` with this process's environment, its output appended to `output`; `keep` is a
// descriptor handed on as descriptor 3 (-1 for none).
pid_t Spawn(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output, int keep = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (keep >= 0) posix_spawn_file_actions_adddup2(&actions, keep, 3);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error) throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(error));
    return pid;
}

// Ends a child of ours: SIGTERM, then SIGKILL after `grace`.
void EndChild(pid_t pid, std::chrono::milliseconds grace = 5000ms) {
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// A child of ours, ended when the owner goes, also when a benchmark fails half-way.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() {
        if (pid_ > 0) EndChild(pid_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        return *this;
    }

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// The end of a program's output, for an error message (the root goes when the program ends).
std::string OutputOf(const fs::path& output) {
    std::ifstream file(output);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// A field of /proc/PID/status in MiB ("VmHWM", "VmRSS").
double MemoryMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    throw std::runtime_error("no " + field + " for process " + std::to_string(pid));
}

// Time on a processor and time waiting for one, in milliseconds, summed over the threads of `pid`
// (/proc/PID/task/*/schedstat).
struct ScheduledTime {
    double runMs = 0;
    double waitMs = 0;
};

ScheduledTime ScheduledTimeOf(pid_t pid) {
    ScheduledTime total;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        double run = 0;
        double wait = 0;
        if (stat >> run >> wait) {
            total.runMs += run / 1e6;
            total.waitMs += wait / 1e6;
        }
    }
    return total;
}

// Unix sockets bound to or accepted on `path` (in this network namespace): the listener, and one
// more for each client, waiting or accepted.
int SocketsOn(const fs::path& path) {
    std::ifstream table("/proc/net/unix");
    std::string line;
    int count = 0;
    while (std::getline(table, line)) {
        const auto space = line.rfind(' ');
        if (space != std::string::npos && line.compare(space + 1, std::string::npos, path.string()) == 0) ++count;
    }
    return count;
}

// ---- the X server and the window --------------------------------------------------------------

// A private Xvfb, and a connection to it that sees every top-level window mapped and the answers
// to _NET_WM_PING (clients send them to the root window).
class XDisplay {
public:
    explicit XDisplay(const fs::path& log) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        UniqueFd reader(ends[0]);
        UniqueFd writer(ends[1]);
        server_ = ChildProcess(Spawn("/usr/bin/Xvfb", {"-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                                     log, writer.Get()));
        writer.Reset();
        std::string number;
        char c;
        while (::read(reader.Get(), &c, 1) == 1 && c != '\n') number += c;
        if (number.empty()) throw std::runtime_error("Xvfb gave no display number; see " + log.string());
        name_ = ":" + number;

        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            throw std::runtime_error("cannot connect to " + name_);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Substructure: the maps of top-level windows. Structure: Qt sends its ping answers to the
        // root window for StructureNotify (and SubstructureRedirect, which only a window manager
        // may select).
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        protocols_ = Atom("WM_PROTOCOLS");
        ping_ = Atom("_NET_WM_PING");
        pid_ = Atom("_NET_WM_PID");
        xcb_flush(connection_);
    }
    ~XDisplay() {
        if (connection_) xcb_disconnect(connection_);
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    const std::string& Name() const { return name_; }

    // The first window of process `pid` mapped before `deadline` (menus and tips left out).
    std::optional<xcb_window_t> WaitForWindowOf(pid_t pid, Clock::time_point deadline) {
        while (auto event = NextEvent(deadline)) {
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (!map->override_redirect && ProcessOf(map->window) == pid) return map->window;
        }
        return std::nullopt;
    }

    // The round trip of one _NET_WM_PING to `window`, in milliseconds; none when no answer came
    // within `limit`.
    std::optional<double> Ping(xcb_window_t window, std::chrono::milliseconds limit) {
        const std::uint32_t serial = ++serial_;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = ping_;
        message.data.data32[1] = serial;
        message.data.data32[2] = window;
        const auto start = Clock::now();
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
        while (auto event = NextEvent(start + limit)) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
            const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (answer->window == root_ && answer->data.data32[0] == ping_ && answer->data.data32[1] == serial) {
                return MillisecondsSince(start);
            }
        }
        return std::nullopt;
    }

private:
    // xcb hands out its replies and events in malloc'ed memory.
    struct Free {
        void operator()(void* memory) const { std::free(memory); }
    };
    using Event = std::unique_ptr<xcb_generic_event_t, Free>;

    Event NextEvent(Clock::time_point deadline) {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return Event(event);
            if (xcb_connection_has_error(connection_)) throw std::runtime_error("lost the X server");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Event();
            pollfd entry{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 1000)));
        }
    }

    xcb_atom_t Atom(const char* name) {
        const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        const std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
        if (!reply) throw std::runtime_error(std::string("no atom ") + name);
        return reply->atom;
    }

    pid_t ProcessOf(xcb_window_t window) {
        const auto cookie = xcb_get_property(connection_, 0, window, pid_, XCB_ATOM_CARDINAL, 0, 1);
        const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(connection_, cookie, nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4) return 0;
        return static_cast<pid_t>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
    }

    ChildProcess server_;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t ping_ = 0;
    xcb_atom_t pid_ = 0;
    std::uint32_t serial_ = 1000;
};

// ---- the service -------------------------------------------------------------------------------

std::uint32_t ServiceState() {
    const auto status = svc::QueryServiceStatus();
    return status ? status->currentState : 0;
}

void WaitForState(std::uint32_t state) {
    const auto deadline = Clock::now() + 30s;
    while (ServiceState() != state) {
        if (Clock::now() >= deadline) throw std::runtime_error("the service did not reach state " + std::to_string(state));
        std::this_thread::sleep_for(20ms);
    }
}

void StopService() {
    if (ServiceState() == svc::kStopped) return;
    [[maybe_unused]] const auto stopped = svc::ControlService(svc::kControlStop);
    WaitForState(svc::kStopped);
}

void StartService() {
    const auto deadline = Clock::now() + 30s;
    for (;;) {
        const auto started = svc::StartService();
        if (started) break;
        // The last one may still be on its way out, holding its single-instance lock.
        if (started.GetError().code != platform::errors::kServiceAlreadyRunning || Clock::now() >= deadline) {
            throw std::runtime_error("the service did not start: " + started.GetError().text);
        }
        std::this_thread::sleep_for(50ms);
    }
    WaitForState(svc::kRunning);
}

// The service's log file read as it grows, also across its removal at the size limit: counts
// lines and the accounts' "Finished" lines from the end it had when followed.
class LogFollower {
public:
    explicit LogFollower(fs::path path) : path_(std::move(path)) {
        Open();
        if (file_) ::lseek(file_.Get(), 0, SEEK_END);
    }

    void Poll() {
        Drain();
        struct stat named {};
        if (::stat(path_.c_str(), &named) != 0) return;
        if (!file_ || named.st_ino != inode_ || named.st_dev != device_) {
            Open();
            Drain();
        }
    }

    int lines = 0;
    int finished = 0;
    std::string last;

private:
    void Open() {
        file_.Reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat opened {};
        if (file_ && ::fstat(file_.Get(), &opened) == 0) {
            inode_ = opened.st_ino;
            device_ = opened.st_dev;
        }
    }

    void Drain() {
        if (!file_) return;
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(file_.Get(), buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    pending_ += buffer[i];
                    continue;
                }
                if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
                ++lines;
                if (pending_.size() >= 9 && pending_.compare(pending_.size() - 9, 9, " Finished") == 0) ++finished;
                last = std::move(pending_);
                pending_.clear();
            }
        }
    }

    fs::path path_;
    UniqueFd file_;
    ino_t inode_ = 0;
    dev_t device_ = 0;
    std::string pending_;
};

// ---- the bench ---------------------------------------------------------------------------------

struct RunFigures {
    double windowMs = 0;
    ScheduledTime windowScheduling;
    double answerMs = 0;
    double rssStartMiB = 0;
    double peakRssMiB = 0;
    double burstSeconds = 0;
    int lines = 0;
    std::vector<double> pings;
};

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Stops the service when it goes, so that no service outlives the bench's private root.
struct ServiceStopper {
    ~ServiceStopper() {
        try {
            StopService();
        } catch (...) {
        }
    }
};

class Environment {
public:
    Environment() : root_("bench-manager"), display_(root_.Path() / "xvfb.log") {
        manager_ = ProgramFolder() / "tavrel-manager";
        if (::access(manager_.c_str(), X_OK) != 0) throw std::runtime_error("no program " + manager_.string());
        ::setenv("DISPLAY", display_.Name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);

        Config config;
        for (int n = 0; n < kAccounts; ++n) {
            char user[32];
            std::snprintf(user, sizeof user, "benchmgr%03d", n);
            const bench::Login login = bench::NewMailbox(user, kMessagesPerAccount);
            auto queue = std::make_shared<Pop3Queue>();
            queue->Name() = L"Account " + std::to_wstring(n + 1);
            queue->Details() = {L"localhost", ToWide(login.user), ToWide(login.password), true};
            queue->Interval() = 60;
            config.GetQueues().Add(queue);
        }
        SaveConfig(config);

        // Dovecot takes the new files in on the first session of each account: not the manager's
        // cost, so one check runs before any is timed.
        StartService();
        CheckAllAccounts(nullptr);
    }
    RunFigures Run() {
        // A fresh service with an empty database finds every message new again.
        StopService();
        PrintedMessageDatabase().DeleteFile();
        StartService();

        RunFigures figures;
        const auto start = Clock::now();
        const fs::path output = root_.Path() / "manager.log";
        const ChildProcess process(Spawn(manager_, {}, output));
        const pid_t manager = process.Pid();

        const auto window = display_.WaitForWindowOf(manager, start + 30s);
        if (!window) throw std::runtime_error("the manager showed no window: " + OutputOf(output));
        figures.windowMs = MillisecondsSince(start);
        figures.windowScheduling = ScheduledTimeOf(manager);
        if (!display_.Ping(*window, 30s)) throw std::runtime_error("the manager's window does not answer: " + OutputOf(output));
        figures.answerMs = MillisecondsSince(start);
        figures.rssStartMiB = MemoryMiB(manager, "VmRSS");

        // The log view reads the pipe before the lines come.
        const fs::path pipe = platform::ipc::PipeSocketPath(NamedPipe::kName);
        const auto deadline = Clock::now() + 10s;
        while (SocketsOn(pipe) < 2) {
            if (Clock::now() >= deadline) throw std::runtime_error("the manager does not read the status pipe");
            std::this_thread::sleep_for(5ms);
        }

        const auto burst = CheckAllAccounts(&*window, &figures.pings);
        figures.burstSeconds = burst.seconds;
        figures.lines = burst.lines;
        // The lines still on their way are shown before the answer to a later ping.
        std::this_thread::sleep_for(200ms);
        for (int i = 0; i < 2; ++i) {
            if (!display_.Ping(*window, 30s)) throw std::runtime_error("the manager's window does not answer");
        }
        figures.peakRssMiB = MemoryMiB(manager, "VmHWM");
        return figures;
    }

private:
    struct Burst {
        double seconds = 0;
        int lines = 0;
    };

    // Asks the service to check every account and waits for the last "Finished", pinging `window`
    // (if any) one ping after another meanwhile.
    Burst CheckAllAccounts(const xcb_window_t* window, std::vector<double>* pings = nullptr) {
        LogFollower log(PathFromWide(GetLogPath()));
        const auto start = Clock::now();
        // Set rather than pulsed, on an event held open: kept until the service waits for it.
        checkMail_.Set();
        auto quietSince = start;
        int linesSeen = 0;
        for (;;) {
            log.Poll();
            if (log.finished >= kAccounts) break;
            if (log.lines != linesSeen) {
                linesSeen = log.lines;
                quietSince = Clock::now();
            } else if (Clock::now() - quietSince > 60s) {
                throw std::runtime_error("the check stopped; last line: " + log.last);
            }
            if (window) {
                const auto latency = display_.Ping(*window, 60s);
                if (!latency) throw std::runtime_error("the manager's window stopped answering");
                pings->push_back(*latency);
            }
            std::this_thread::sleep_for(5ms);
        }
        return {std::chrono::duration<double>(Clock::now() - start).count(), log.lines};
    }

    bench::BenchRoot root_;
    XDisplay display_;
    EventCheckMail checkMail_;
    ServiceStopper stopper_;
    fs::path manager_;
};

std::unique_ptr<Environment> gEnvironment;

void BM_Manager(benchmark::State& state) {
    if (!gEnvironment) gEnvironment = std::make_unique<Environment>();
    for (auto _ : state) {
        const RunFigures figures = gEnvironment->Run();
        state.SetIterationTime(figures.windowMs / 1000.0);
        state.counters["window_ms"] = figures.windowMs;
        state.counters["window_cpu_ms"] = figures.windowScheduling.runMs;
        state.counters["window_runqueue_ms"] = figures.windowScheduling.waitMs;
        state.counters["answer_ms"] = figures.answerMs;
        state.counters["rss_start_MiB"] = figures.rssStartMiB;
        state.counters["peak_rss_MiB"] = figures.peakRssMiB;
        state.counters["lines"] = figures.lines;
        state.counters["burst_s"] = figures.burstSeconds;
        state.counters["pings"] = static_cast<double>(figures.pings.size());
        state.counters["ping_p50_ms"] = Percentile(figures.pings, 0.5);
        state.counters["ping_p99_ms"] = Percentile(figures.pings, 0.99);
        state.counters["ping_max_ms"] = Percentile(figures.pings, 1.0);
    }
}

// Ten starts, whatever --benchmark_repetitions says: the figures are their medians.
BENCHMARK(BM_Manager)
    ->Name("BM_Manager/100_accounts/burst_10400_lines")
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("max", [](const std::vector<double>& values) {
        return *std::max_element(values.begin(), values.end());
    });

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::PeerSetting("TAVREL_DOVECOT_DIR");
    bench::PeerSetting("TAVREL_DOVECOT_SCRIPT");
    int status = 0;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::cerr << "bench_manager: " << error.what() << "\n";
        status = 1;
    }
    gEnvironment.reset();
    benchmark::Shutdown();
    return status;
}
