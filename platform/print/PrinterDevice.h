#pragma once
#include "base/Result.h"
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
// Paper and job options by the rule of ChooseQueuePaper (QueuePaper.h). Jobs stream a PDF document.
// Errors: kPrinterNotFound, kPrinterUnreachable.
Result<std::shared_ptr<graphics::IDevice>> OpenPrinterDevice(const std::string& printer,
                                                             const std::vector<PrintOption>& options);

}  // namespace platform::print
