#pragma once
#include "platform/errors/Result.h"
#include "platform/graphics/IDevice.h"
#include "platform/print/PrintOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::print {

// Opens a device by printer name with stored options; tests hand their own opener to the renderer.
using DeviceOpener =
    std::function<Result<std::shared_ptr<graphics::IDevice>>(const std::string& printer,
                                                             const std::vector<PrintOption>& options)>;

// A CUPS printer as a device (the printer name in UTF-8, "queue" or "queue/instance").
// Paper: the stored "media" when the printer has it, else the printer's "media-default", with the
// printable margins the printer reports; a printer that reports no media (a raw queue) gets A4
// without a border. "orientation-requested" 4 or 5 turns the paper and its margins (the pages are
// made landscape; the option itself is not sent). Every other stored option the printer supports
// goes on the job, the rest are dropped; jobs also carry print-scaling=none, so the pages print
// 1:1. Jobs stream a PDF document.
// Errors: kPrinterNotFound, kPrinterUnreachable.
Result<std::shared_ptr<graphics::IDevice>> OpenPrinterDevice(const std::string& printer,
                                                             const std::vector<PrintOption>& options);

}  // namespace platform::print
