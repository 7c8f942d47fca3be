/*
 * Converts between wide strings, taken as UTF-32 code points, and UTF-8, replacing invalid input
 * with U+FFFD in both directions.
 */
#include "WideText.h"

namespace tavrelpdf {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Code points above 0x10FFFF and surrogates are replaced first, so every emitted sequence is valid
// UTF-8. For example, U+00E9 becomes 0xC3 0xA9.
void Append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = Replacement;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ToUtf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    // A null pointer yields an empty string; the conversion stops at the first L'\0'.
    for (; *text != L'\0'; ++text) {
        Append(out, static_cast<char32_t>(*text));
    }
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        // The lead byte fixes the number of continuation bytes and the smallest value that
        // sequence length may encode. A stray continuation byte or a lead of 0xF8 or above becomes
        // one U+FFFD.
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            out += static_cast<wchar_t>(Replacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values above 0x10FFFF and
        // surrogates such as ED A0 80.
        if (!good || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<wchar_t>(Replacement);
            // A complete but invalid sequence is skipped whole. A truncated one skips only its
            // lead byte, so the next byte is decoded afresh.
            i = good ? j : i + 1;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i = j;
    }
    return out;
}

}  // namespace tavrelpdf
