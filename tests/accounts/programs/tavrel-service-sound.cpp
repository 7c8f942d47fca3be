// The service program with its sounds sent to a device of the test's choosing, such as
// "file:'PATH',raw": tavrel-service-sound DEVICE
#include "platform/sound/SoundPlayer.h"
#include "service/ServiceProgram.h"

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    platform::sound::ProcessPlayer().SetDevice(argv[1]);
    ServiceProgram program;
    wchar_t name[] = L"tavrel-service-sound";
    wchar_t* arguments[] = {name, nullptr};
    return program.Main(1, arguments);
}
