#pragma once
#include <filesystem>
#include <string_view>

namespace platform::fs {

// True when `path` names a regular file that this process can open for reading. Never blocks
// (a FIFO is not a file to read here).
bool CanOpenForReading(const std::filesystem::path& path);

// True when the absolute `path`, or the nearest folder above it that exists, lies on a file
// system whose files live on another machine. Relative paths give false.
bool IsOnNetworkFileSystem(const std::filesystem::path& path);

// The classification behind IsOnNetworkFileSystem: `magic` is statfs's f_type, `mountType` the
// file-system type of the mount table ("nfs4", "cifs", "fuse.sshfs", ...), used for FUSE mounts.
bool IsNetworkFileSystem(unsigned long magic, std::string_view mountType);

}  // namespace platform::fs
