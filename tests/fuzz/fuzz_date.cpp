// libFuzzer entry point: the text of a Date header.
#include "base/Exception.h"
#include "base/Strings.h"
#include "service/mail/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

// Unknown zones are logged: keep the log in a private folder, never the machine's data folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::getenv("TAVREL_ROOT")) {
        static std::string root = "/tmp/tavrel-fuzz-date-XXXXXX";
        if (mkdtemp(root.data())) setenv("TAVREL_ROOT", root.c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DateHeaderReader reader(ToWide(std::string_view(reinterpret_cast<const char*>(data), size), CP_UTF8));
    try {
        const EmailDate date = ParseEmailDate(reader);
        date.Get().ToPtime();
    } catch (const Exception&) {
    } catch (const std::exception&) {
        // Conversion and calendar errors of Boost: reported by the caller like any standard error.
    }
    return 0;
}
