#pragma once
#include "platform/graphics/IPageRecorder.h"
#include "platform/graphics/IPrintJob.h"
#include "platform/graphics/PageSetup.h"
#include "platform/graphics/Rect.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::graphics {

// What a printer is to the renderer: its paper, its fonts, page recordings measured with those
// fonts, and jobs that play the recordings. The product's devices are a CUPS printer
// (platform/print/PrinterDevice.h) and a PDF file (PdfFileDevice.h); tests add their own.
class IDevice {
public:
    virtual ~IDevice() = default;

    virtual PageSetup GetPageSetup() const = 0;
    // The names by which a font can be asked for, each once.
    virtual std::vector<std::wstring> GetFontFamilies() = 0;
    // A new, empty page. `frame` is the size the caller gives the page (0.01 mm); the recording is
    // not clipped to it.
    virtual std::unique_ptr<IPageRecorder> RecordPage(const Rect& frame) = 0;
    virtual std::unique_ptr<IPrintJob> NewJob() = 0;
};

}  // namespace platform::graphics
