#include "common/GlobalMemory.h"

#include "common/Exception.h"
#include "common/Files.h"
#include "platform/fs/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

GlobalMemory::GlobalMemory(unsigned /*flags*/, std::size_t size) {
    try {
        bytes_.resize(size);
    } catch (const std::bad_alloc&) {
        throw Exception(static_cast<std::uint32_t>(ENOMEM), TV_HERE);
    } catch (const std::length_error&) {
        throw Exception(static_cast<std::uint32_t>(ENOMEM), TV_HERE);
    }
}

GlobalMemory::GlobalMemory(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

std::shared_ptr<GlobalMemory> ReadFileIntoGlobalMemory(std::wstring_view path) {
    const platform::fs::UniqueFd fd(open(PathFromWide(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) TV_THROW_ERRNO();
    struct stat info;
    if (fstat(fd.Get(), &info) != 0) TV_THROW_ERRNO();
    if (info.st_size == 0) throw Exception(static_cast<std::uint32_t>(ENODATA), TV_HERE);
    auto memory = std::make_shared<GlobalMemory>(GMEM_MOVEABLE, static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < memory->GetSize()) {
        const ssize_t got = read(fd.Get(), memory->GetData() + done, memory->GetSize() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) TV_THROW_ERRNO();
        if (got == 0) throw Exception(static_cast<std::uint32_t>(EIO), TV_HERE);  // the file shrank
        done += static_cast<std::size_t>(got);
    }
    return memory;
}
