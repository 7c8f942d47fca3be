#pragma once
#include "platform/graphics/IDevice.h"
#include "platform/graphics/PageSetup.h"

#include <filesystem>
#include <memory>

namespace platform::graphics {

// A device that prints into a PDF file instead of a printer: the installed fonts, the given paper,
// and each finished job written to `file` (replacing it; a failed job leaves no file).
std::shared_ptr<IDevice> OpenPdfFileDevice(const std::filesystem::path& file, const PageSetup& paper);

}  // namespace platform::graphics
