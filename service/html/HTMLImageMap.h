#pragma once
#include "service/html/WebImageDownloads.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

class GlobalMemory;

// The images of one parse: the message's inline image parts by content id (without its angle
// brackets), which the body print action stores before parsing, and the web images downloaded
// while parsing. Used as a map of the parts.
class HTMLImageMap : public std::map<std::wstring, std::shared_ptr<GlobalMemory>> {
public:
    HTMLImageMap() = default;
    explicit HTMLImageMap(std::chrono::milliseconds webBudget) : m_Web(webBudget) {}

    WebImageDownloads& Web() { return m_Web; }

private:
    WebImageDownloads m_Web;
};
