/*
 * Downloads web images with HttpClient and remembers each address's body or exception, so a
 * repeated address costs no time. Every attempt's elapsed time is charged to one shared budget.
 */
#include "service/html/WebImageDownloads.h"

#include "common/GlobalMemory.h"
#include "service/mail/HttpClient.h"

std::shared_ptr<GlobalMemory> WebImageDownloads::Get(const std::wstring& address, bool secure) {
    auto& outcome = m_Done[{secure, address}];
    if (outcome.body) return outcome.body;
    if (outcome.failure) throw *outcome.failure;
    if (m_Remaining <= std::chrono::milliseconds::zero()) {
        outcome.failure = Exception(L"No time left for web images", TV_HERE);
        throw *outcome.failure;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        HttpClient client;
        outcome.body = client.Get(address, secure, m_Remaining);
    } catch (const Exception& e) {
        outcome.failure = e;
    }
    // Failed attempts are charged too: a 60 s budget and a 45 s download leave 15 s as the next
    // download's timeout.
    m_Remaining -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (outcome.failure) throw *outcome.failure;
    return outcome.body;
}
