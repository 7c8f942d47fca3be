// Works on a database file from a process of its own, for the tests of exclusive access and of
// changes made by another process.
//   database_tool hold PATH                       holds the file until standard input closes
//   database_tool add PATH UID KEY ACCOUNT        adds one record
//   database_tool compact PATH                    compacts
#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/fs/LockedFile.h"
#include "service/accounts/PrintedMessageDatabase.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string command = argv[1];
    const std::filesystem::path path = argv[2];
    try {
        if (command == "hold") {
            const auto file = platform::fs::LockedFile::Open(path, platform::fs::LockedFile::Access::ReadWrite, 0660);
            if (!file) {
                std::cerr << file.GetError().text << std::endl;
                return 1;
            }
            std::cout << "held" << std::endl;
            std::string ignored;
            while (std::getline(std::cin, ignored)) {
            }
            return 0;
        }
        PrintedMessageDatabase database(path);
        if (command == "add" && argc == 6) {
            database.Add(ToWide(argv[3]), ToWide(argv[4]), ToWide(argv[5]));
            return 0;
        }
        if (command == "compact") {
            database.CompactDatabase();
            return 0;
        }
    } catch (const Exception& e) {
        std::cerr << ToNarrow(e.GetMessage()) << std::endl;
        return 1;
    }
    return 2;
}
