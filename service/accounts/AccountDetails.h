#pragma once
#include <string>

// How to reach and log in to one account's server. The password is clear text in memory only;
// the configuration file holds it protected.
struct AccountDetails {
    std::wstring server;
    std::wstring account;
    std::wstring password;
    bool secure = false;
};
