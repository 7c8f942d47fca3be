#include "service/html/BreakWideWord.h"

#include "platform/graphics/GraphemeStarts.h"
#include "service/print/Document.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The spaces a word can hold: non-breaking spaces (every space of a plain-text body), the
// indentation of a preformatted line and the other spaces of Unicode.
bool IsSpace(wchar_t c) {
    return c == L' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::vector<WordPiece> BreakWideWord(Document* document, std::wstring_view word, int wordWidth, int width) {
    std::vector<std::uint32_t> at = platform::graphics::GraphemeStarts(word);
    const std::size_t count = at.size();
    at.push_back(static_cast<std::uint32_t>(word.size()));
    // The width of clusters [from, to).
    const auto measure = [&](std::size_t from, std::size_t to) {
        return document->GetTextExtent(std::wstring(word.substr(at[from], at[to] - at[from]))).cx;
    };
    // How many clusters fill a line is guessed from those measured so far, so a line takes a few
    // measures of about its own length rather than one for every cluster.
    double perCluster = count > 0 ? std::max(1.0, static_cast<double>(wordWidth) / static_cast<double>(count)) : 1.0;
    std::vector<WordPiece> pieces;
    std::size_t c = 0;
    while (c < count) {
        if (!pieces.empty()) {
            while (c < count && IsSpace(word[at[c]])) ++c;
            if (c == count) break;
        }
        // Where a run of spaces begins: the runs of spaces and the text between them are measured
        // one by one (short ones are measured once for the whole mail) and added up, so that one
        // measure of the line, or a few, finds the last run it reaches.
        std::vector<std::size_t> ends;
        std::int64_t estimate = 0;
        // Text without spaces longer than this many clusters is not measured: it passes the line.
        const auto most = static_cast<std::size_t>(2.0 * width / perCluster) + 16;
        for (std::size_t j = c; j < count;) {
            std::size_t k = j;
            while (k < count && k - j <= most && !IsSpace(word[at[k]])) ++k;
            if (k - j > most) break;
            estimate += measure(j, k);
            if (estimate > width) break;
            if (k > j) ends.push_back(k);
            std::size_t m = k;
            while (m < count && IsSpace(word[at[m]])) ++m;
            if (m > k) estimate += measure(k, m);
            j = m;
        }
        std::size_t end = c;
        int endWidth = 0;
        while (!ends.empty()) {
            endWidth = measure(c, ends.back());
            if (endWidth <= width) {
                end = ends.back();
                break;
            }
            ends.pop_back();
        }
        if (end > c) {
            pieces.push_back(WordPiece{at[c], at[end], endWidth});
            c = end;
            continue;
        }
        // No run of spaces within reach: the most clusters from c that fit, at least one.
        std::size_t fit = c + 1;
        int fitWidth = measure(c, fit);
        std::size_t over = count + 1;  // the fewest known not to fit; none yet
        const auto probe = [&](std::size_t to) {
            const int measured = measure(c, to);
            if (measured > width) {
                over = to;
                return false;
            }
            fit = to;
            fitWidth = measured;
            return true;
        };
        if (fitWidth <= width && fit < count) {
            const std::size_t guess =
                std::clamp<std::size_t>(c + static_cast<std::size_t>(width / perCluster), fit + 1, count);
            std::size_t step = std::max<std::size_t>(1, (guess - c) / 16);
            if (probe(guess)) {
                while (fit < count && probe(std::min(count, fit + step))) step *= 2;
            } else {
                while (over - fit > 1 && !probe(over - std::min(step, over - fit - 1))) step *= 2;
            }
            while (over <= count && over - fit > 1) probe(fit + (over - fit) / 2);
        }
        pieces.push_back(WordPiece{at[c], at[fit], fitWidth});
        perCluster = std::max(1.0, static_cast<double>(fitWidth) / static_cast<double>(fit - c));
        c = fit;
    }
    return pieces;
}
