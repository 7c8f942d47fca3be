#pragma once
#include <cstddef>
#include <filesystem>

namespace tvtest {

// Writes a 16-bit PCM WAV file of `frames` frames of a quiet tone.
void WriteWave(const std::filesystem::path& path, int sampleRate, int channels, std::size_t frames);

}  // namespace tvtest
