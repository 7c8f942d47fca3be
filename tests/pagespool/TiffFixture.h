/*
 * Builds little-endian baseline TIFF files in memory, one uncompressed RGB strip per page, so
 * tests can hand-make pages of any size, colour and resolution. MakeTiff lays each page out as an
 * image file directory, then its bits-per-sample array, its two resolution rationals and its
 * pixels, and chains each directory to the next through the offset that follows its entries.
 * WriteTiff only writes MakeTiff's bytes to a file.
 */
#pragma once
// Small uncompressed RGB TIFF files written by hand, so a test can make any page it needs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace printtest {

// One page: its size in pixels, its fill colour, the resolution written for both axes, and an
// optional black corner mark.
struct TiffPageSpec {
    uint32_t width;
    uint32_t height;
    uint8_t red, green, blue;  // one colour fills the page
    uint32_t dpi = 100;
    // Zero leaves the page one plain colour.
    uint32_t mark = 0;  // a black square of this many pixels in the top-left corner
};

// Offsets are absolute from the file start; for the first page the directory starts at 8, so bits
// = 8 + 2 + 12 * 12 + 4 = 158, xres = 164, yres = 172 and the pixels start at 180.
inline std::string MakeTiff(const std::vector<TiffPageSpec>& pages) {
    std::string out = std::string("II") + '\x2a' + '\0';
    const auto put16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>((v >> 8) & 0xff);
    };
    const auto put32 = [&](std::string& s, uint32_t v) {
        put16(s, v & 0xffff);
        put16(s, v >> 16);
    };
    put32(out, 8);  // the first page's directory follows the header
    // Must match the number of entry() calls below, since every offset after the directory is
    // computed from it.
    constexpr uint32_t entries = 12;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto& page = pages[p];
        const uint32_t ifd = static_cast<uint32_t>(out.size());
        const uint32_t bits = ifd + 2 + entries * 12 + 4;
        const uint32_t xres = bits + 6;
        const uint32_t yres = xres + 8;
        const uint32_t data = yres + 8;
        // Three bytes per pixel, since the single strip holds every row.
        const uint32_t size = page.width * page.height * 3;
        const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
            put16(out, tag);
            put16(out, type);
            put32(out, count);
            put32(out, value);
        };
        constexpr uint16_t SHORT = 3, LONG = 4, RATIONAL = 5;
        put16(out, entries);
        entry(256, LONG, 1, page.width);
        entry(257, LONG, 1, page.height);
        entry(258, SHORT, 3, bits);
        entry(259, SHORT, 1, 1);  // no compression
        entry(262, SHORT, 1, 2);  // RGB
        entry(273, LONG, 1, data);
        entry(277, SHORT, 1, 3);
        entry(278, LONG, 1, page.height);
        entry(279, LONG, 1, size);
        entry(282, RATIONAL, 1, xres);
        entry(283, RATIONAL, 1, yres);
        entry(296, SHORT, 1, 2);  // inches
        // The next page's directory sits right after this page's pixels; 0 ends the chain on the
        // last page.
        put32(out, p + 1 < pages.size() ? data + size : 0);
        put16(out, 8), put16(out, 8), put16(out, 8);
        put32(out, page.dpi), put32(out, 1);
        put32(out, page.dpi), put32(out, 1);
        // Pixels go row by row from the top-left; with width 4 and mark 2, i = 5 is column 1 of
        // row 1 and is written black.
        for (uint32_t i = 0; i < page.width * page.height; ++i) {
            const bool marked = i % page.width < page.mark && i / page.width < page.mark;
            out += static_cast<char>(marked ? 0 : page.red);
            out += static_cast<char>(marked ? 0 : page.green);
            out += static_cast<char>(marked ? 0 : page.blue);
        }
    }
    return out;
}

inline void WriteTiff(const std::filesystem::path& file, const std::vector<TiffPageSpec>& pages) {
    // Binary mode keeps bytes such as 0x0a from being translated.
    std::ofstream(file, std::ios::binary) << MakeTiff(pages);
}

}  // namespace printtest
