// Another process for the manager's tests: says whether the service's "load the configuration"
// event is set, then loads "tvconfig.xml" as the service does and prints its SMTP settings, one
// a line, the texts in brackets so that spaces at their ends show.
#include "common/Event.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "service/accounts/Config.h"

#include <cstdio>
#include <string>

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Text(const std::wstring& text) { return "[" + ToNarrow(text, CP_UTF8) + "]"; }

}  // namespace

int main() {
    try {
        EventLoadConfig load;
        Say(load.IsSignalled() ? "load-config set" : "load-config not set");
        Config config;
        config.Load();
        Say("server " + Text(config.smtpServer));
        Say("user " + Text(config.smtpUserName));
        Say("password " + Text(config.smtpPassword));
        Say(std::string("authenticated ") + (config.smtpAuthenticated ? "true" : "false"));
        Say(std::string("secure ") + (config.smtpSecure ? "true" : "false"));
        return 0;
    } catch (const Exception& e) {
        Say("exception " + ToNarrow(e.GetMessage(), CP_UTF8));
        return 3;
    }
}
