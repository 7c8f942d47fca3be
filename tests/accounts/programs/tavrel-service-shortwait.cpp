// The service program with the product's own work and a short time-out for each request to a
// mail server, so that slow servers can be met in a test: tavrel-service-shortwait SECONDS WORD...
#include "platform/mail/MailLimits.h"
#include "service/ServiceProgram.h"

#include <chrono>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    platform::mail::SetSessionTimeoutForTesting(std::chrono::seconds(std::stol(argv[1])));
    std::vector<std::wstring> words{L"tavrel-service-shortwait"};
    for (int i = 2; i < argc; ++i) words.emplace_back(argv[i], argv[i] + std::string(argv[i]).size());
    std::vector<wchar_t*> arguments;
    for (auto& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    ServiceProgram program;
    return program.Main(static_cast<int>(words.size()), arguments.data());
}
