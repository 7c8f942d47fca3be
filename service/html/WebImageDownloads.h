#pragma once
#include "base/Exception.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class GlobalMemory;

// The web images of one parse. Each address is downloaded once, and all downloads share one time
// budget: the download blocks the service's only working thread, and a message with two hundred
// images on a silent host would otherwise hold it for hours.
class WebImageDownloads {
public:
    static constexpr std::chrono::milliseconds kBudget{std::chrono::seconds(60)};

    explicit WebImageDownloads(std::chrono::milliseconds budget = kBudget) : m_Remaining(budget) {}

    // The body at `address` (without its scheme), as HttpClient::Get gives it, within what is left
    // of the budget. An address met before gives the same block, or throws the same Exception,
    // again; once the budget is spent nothing more is downloaded and Exception is thrown.
    std::shared_ptr<GlobalMemory> Get(const std::wstring& address, bool secure);

private:
    struct Outcome {
        std::shared_ptr<GlobalMemory> body;
        std::optional<Exception> failure;
    };

    std::chrono::milliseconds m_Remaining;
    std::map<std::pair<bool, std::wstring>, Outcome> m_Done;
};
