// A program the process tests start: its first argument says what it does.
//   exit N          ends with exit code N
//   sleep MS [FILE] sleeps, then makes FILE (when given) and ends with 0
//   args FILE ...   writes each further argument on its own line (NUL-terminated) into FILE
//   fds FILE        writes the numbers of its open descriptors into FILE
//   signal N        kills itself with signal N
//   fault MODE      null dereference on a thread with (MODE "caught") or without ("uncaught") a
//                   translator while the main thread has one; prints the exception's text and
//                   ends with 0 when it is caught
#include "base/Strings.h"
#include "platform/fault/FaultTranslator.h"
#include "base/Exception.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

volatile std::uintptr_t g_zero = 0;

__attribute__((noinline, no_sanitize("undefined"))) int ReadNull() { return *reinterpret_cast<volatile int*>(g_zero); }

int Fault(bool translated) {
    // The handlers are in place for the whole process, yet only threads with a translator use them.
    const platform::fault::ThreadFaultTranslator mainThread;
    // The test expects this death; it leaves no core file behind.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0);
    int result = 3;
    std::thread worker([&] {
        if (!translated) {
            ReadNull();
            return;
        }
        platform::fault::ThreadFaultTranslator translator;
        try {
            ReadNull();
        } catch (const Exception& e) {
            std::cout << ToNarrow(e.GetMessage()) << std::endl;
            result = 0;
        }
    });
    worker.join();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    const std::string mode = argv[1];
    if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
    if (mode == "sleep" && (argc == 3 || argc == 4)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        if (argc == 4) std::ofstream(argv[3]) << "done";
        return 0;
    }
    if (mode == "args" && argc >= 3) {
        std::ofstream out(argv[2], std::ios::binary);
        for (int i = 3; i < argc; ++i) out << argv[i] << '\0';
        return 0;
    }
    if (mode == "fds" && argc == 3) {
        std::ofstream out(argv[2]);
        DIR* dir = opendir("/proc/self/fd");
        if (!dir) return 101;
        const int own = dirfd(dir);
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            if (std::atoi(entry->d_name) != own) out << entry->d_name << '\n';
        }
        closedir(dir);
        return 0;
    }
    if (mode == "signal" && argc == 3) {
        const int number = std::atoi(argv[2]);
        prctl(PR_SET_DUMPABLE, 0);
        signal(number, SIG_DFL);
        raise(number);
        return 102;
    }
    if (mode == "fault" && argc == 3) return Fault(std::strcmp(argv[2], "caught") == 0);
    return 100;
}
