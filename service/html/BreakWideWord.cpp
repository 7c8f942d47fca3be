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
        // The most clusters from c that fit; at least one.
        std::size_t fit = c + 1;
        int fitWidth = measure(c, fit);
        std::size_t over = count + 1;  // the fewest known not to fit; none yet
        const auto probe = [&](std::size_t end) {
            const int measured = measure(c, end);
            if (measured > width) {
                over = end;
                return false;
            }
            fit = end;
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
        // Rather where a run of spaces begins, within what fits or right after it.
        std::size_t end = fit;
        int endWidth = fitWidth;
        if (fit < count) {
            for (std::size_t j = fit; j > c; --j) {
                if (IsSpace(word[at[j]]) && !IsSpace(word[at[j] - 1])) {
                    end = j;
                    break;
                }
            }
            if (end != fit) endWidth = measure(c, end);
        }
        pieces.push_back(WordPiece{at[c], at[end], endWidth});
        perCluster = std::max(1.0, static_cast<double>(fitWidth) / static_cast<double>(fit - c));
        c = end;
    }
    return pieces;
}
