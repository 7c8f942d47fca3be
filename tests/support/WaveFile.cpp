/*
 * Lays out a 44-byte RIFF/WAVE header for 16-bit PCM in a string, appends the interleaved samples,
 * and writes the whole buffer in one call. Every multi-byte field and sample goes through
 * PutLittleEndian.
 */
#include "support/WaveFile.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tvtest {
namespace {

// Appends the low `size` bytes of value, least significant first: 0x0400 with size 2 gives 0x00
// then 0x04.
void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

void WriteWave(const std::filesystem::path& path, int sampleRate, int channels, std::size_t frames) {
    const auto blockAlign = static_cast<std::uint32_t>(channels) * 2;
    const auto dataSize = static_cast<std::uint32_t>(frames) * blockAlign;
    std::string bytes = "RIFF";
    // The RIFF size counts what follows this field: 36 more header bytes plus the samples, e.g. 2
    // channels and 100 frames give 36 + 400 = 436.
    PutLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);  // PCM
    PutLittleEndian(bytes, static_cast<std::uint32_t>(channels), 2);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate) * blockAlign, 4);
    PutLittleEndian(bytes, blockAlign, 2);
    PutLittleEndian(bytes, 16, 2);
    bytes += "data";
    PutLittleEndian(bytes, dataSize, 4);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // A square wave of about 440 Hz at a low level.
        const std::uint32_t sample = (frame * 880 / static_cast<std::size_t>(sampleRate)) % 2 ? 0x0400 : 0xFC00;
        for (int channel = 0; channel < channels; ++channel) PutLittleEndian(bytes, sample, 2);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tvtest
