#pragma once
// Inside platform/ only.
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/IDocumentSink.h"
#include "platform/graphics/IPrintJob.h"
#include "platform/graphics/PageSetup.h"

#include <memory>

namespace platform::graphics {

// A print job that paints display lists 1:1 onto PDF pages of the paper's size, text in the fonts
// that measured it, and streams the PDF into the sink as it is made.
std::unique_ptr<IPrintJob> MakePdfJob(const PageSetup& paper, std::shared_ptr<FontEngine> fonts,
                                      std::unique_ptr<IDocumentSink> sink);

}  // namespace platform::graphics
