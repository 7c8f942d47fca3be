/*
 * Backs GlobalMemory with a vector of bytes, whose resize zero-fills every new block, and reads
 * whole files into new blocks.
 */
#include "common/GlobalMemory.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "platform/fs/FileAccess.h"

#include <cerrno>
#include <new>

GlobalMemory::GlobalMemory(unsigned /*flags*/, std::size_t size) {
    try {
        bytes_.resize(size);
    } catch (const std::bad_alloc&) {
        // Both allocation failures, including a size beyond the vector's maximum, become the same
        // ENOMEM Exception.
        throw Exception(static_cast<std::uint32_t>(ENOMEM), TV_HERE);
    } catch (const std::length_error&) {
        throw Exception(static_cast<std::uint32_t>(ENOMEM), TV_HERE);
    }
}

GlobalMemory::GlobalMemory(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

std::shared_ptr<GlobalMemory> ReadFileIntoGlobalMemory(std::wstring_view path) {
    const auto bytes = platform::fs::ReadWholeFile(PathFromWide(path));
    if (!bytes) throw Exception(bytes.GetError().code, TV_HERE);
    // An empty file is reported as an error rather than returned as an empty block.
    if (bytes->empty()) throw Exception(static_cast<std::uint32_t>(ENODATA), TV_HERE);
    // The bytes are copied into a fresh vector, which the new block takes over.
    return std::make_shared<GlobalMemory>(std::vector<unsigned char>(bytes->begin(), bytes->end()));
}
