// Protects or unprotects a password in a process of its own, as the manager and the service do.
//   password_tool protect TEXT      prints the protected text
//   password_tool unprotect HEX     prints the clear text (an empty line when it cannot)
#include "base/Exception.h"
#include "common/Password.h"
#include "base/Strings.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    try {
        const std::string command = argv[1];
        const std::wstring argument = ToWide(argv[2]);
        const std::wstring result = command == "protect" ? ProtectPassword(argument) : UnprotectPassword(argument);
        std::printf("%s\n", ToNarrow(result).c_str());
        return 0;
    } catch (const Exception& e) {
        std::printf("exception %s\n", ToNarrow(e.GetMessage()).c_str());
        return 3;
    }
}
