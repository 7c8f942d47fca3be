#pragma once
// The words of a printed job read back with pdftotext -bbox, page by page, and the checks that none
// of its text is lost: each word wanted is printed, every word box lies on the paper, and no two
// boxes of one line overlap (a word clipped by its neighbour, or drawn over it, is still read back
// whole, over the other).
#include "../docspool/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace printtest {

// pdftotext -bbox writes a word's text as XHTML.
inline std::string UnescapeXhtml(std::string text) {
    for (const auto& [entity, character] : std::initializer_list<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
        for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

// The words of each page, from the first, in reading order.
inline std::vector<std::vector<PdfWord>> PrintedPages(const std::filesystem::path& pdf) {
    std::vector<std::vector<PdfWord>> pages;
    const int count = std::stoi("0" + PdfInfo(pdf, "Pages"));
    for (int page = 1; page <= count; ++page) {
        pages.push_back(PdfWords(pdf, page));
        for (auto& word : pages.back()) word.text = UnescapeXhtml(word.text);
    }
    return pages;
}

// A failure for each word box that is not on the paper and for each two boxes of one line (sharing
// most of their height) that share any width.
inline void ExpectOnThePaperAndApart(const std::filesystem::path& pdf, const std::vector<std::vector<PdfWord>>& pages) {
    double width = 0, height = 0;
    std::string by;
    std::istringstream(PdfInfo(pdf, "Page size")) >> width >> by >> height;
    ASSERT_GT(width, 0) << PdfInfo(pdf, "Page size");
    for (std::size_t page = 0; page < pages.size(); ++page) {
        const auto& words = pages[page];
        for (const auto& word : words) {
            EXPECT_TRUE(word.xMin >= 0 && word.yMin >= 0 && word.xMax <= width && word.yMax <= height)
                << "page " << page + 1 << ": \"" << word.text << "\" [" << word.xMin << ", " << word.xMax << "] x ["
                << word.yMin << ", " << word.yMax << "] is not on the paper of " << width << " x " << height;
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                const auto& a = words[i];
                const auto& b = words[j];
                const double high = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
                const double wide = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                if (high > std::min(a.yMax - a.yMin, b.yMax - b.yMin) / 2 && wide > 0.25) {
                    ADD_FAILURE() << "page " << page + 1 << ": \"" << a.text << "\" [" << a.xMin << ", " << a.xMax
                                  << "] overlaps \"" << b.text << "\" [" << b.xMin << ", " << b.xMax << "] at y "
                                  << a.yMin;
                }
            }
        }
    }
}

// All the printed words' text run together, page after page in reading order: a word broken over
// lines is found in it whole.
inline std::string RunTogether(const std::vector<std::vector<PdfWord>>& pages) {
    std::string text;
    for (const auto& words : pages) {
        for (const auto& word : words) text += word.text;
    }
    return text;
}

// The words of `expected` that the pages do not hold, each wanted as often as it is listed. A word
// longer than 30 bytes (a link, a code: longer than a narrow column holds) may be broken over lines
// and is then found in the text run together.
inline std::vector<std::string> MissingWords(const std::vector<std::vector<PdfWord>>& pages,
                                             const std::vector<std::string>& expected) {
    std::map<std::string, int> printed;
    for (const auto& words : pages) {
        for (const auto& word : words) ++printed[word.text];
    }
    const std::string together = RunTogether(pages);
    std::vector<std::string> missing;
    for (const auto& word : expected) {
        if (printed[word]-- > 0) continue;
        if (word.size() > 30 && together.find(word) != std::string::npos) continue;
        missing.push_back(word);
    }
    return missing;
}

}  // namespace printtest
