// A program that logs, as the service (--serve: it serves the status pipe) or any other program.
// Logs each argument; with --serve it then logs every line read from standard input ("connect"
// readies the pipe for a new client instead) and ends at the end of its input.
#include "common/Log.h"
#include "base/Strings.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    int first = 1;
    const bool serve = argc > 1 && std::string(argv[1]) == "--serve";
    if (serve) {
        Log::EnablePipeServer();
        ++first;
    }
    for (int i = first; i < argc; ++i) Log::Instance().SendMsg(ToWide(argv[i]));
    if (serve) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "connect") Log::Instance().ConnectClient();
            else Log::Instance().SendMsg(ToWide(line));
        }
    }
    return 0;
}
