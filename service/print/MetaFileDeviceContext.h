#pragma once
#include "platform/graphics/IDevice.h"
#include "service/print/MetaFile.h"
#include "service/print/StandardDeviceContext.h"

#include <memory>

// A device context that records one printed page on the reference device, until Close.
class MetaFileDeviceContext : public StandardDeviceContext {
public:
    // Throws the system-error Exception (line 27, "document") when no recording can be made.
    MetaFileDeviceContext(platform::graphics::IDevice& reference, const Rect& frame);

    // Ends the recording (line 38, "document" on failure). The context draws nothing afterwards:
    // every operation then fails.
    std::shared_ptr<MetaFile> Close();

    const Rect& GetFrame() const { return m_Frame; }

private:
    platform::graphics::IPageRecorder* m_Recorder = nullptr;  // owned as the base's surface
    Rect m_Frame;
};
