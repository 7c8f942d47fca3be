// The service program with the product's own work and a short tick, so the account intervals can be
// watched in a test: tavrel-service-fasttick TICK_MS
#include "service/ServiceProgram.h"

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    ServiceOptions options;
    options.tick = std::chrono::milliseconds(std::stol(argv[1]));
    ServiceProgram program(options);
    wchar_t name[] = L"tavrel-service-fasttick";
    wchar_t* arguments[] = {name, nullptr};
    return program.Main(1, arguments);
}
