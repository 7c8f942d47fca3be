#pragma once
#include "platform/graphics/IRecording.h"

#include <memory>

// One finished page recording, as a print job plays it.
class MetaFile {
public:
    explicit MetaFile(std::shared_ptr<const platform::graphics::IRecording> recording)
        : m_Recording(std::move(recording)) {}
    MetaFile(const MetaFile&) = delete;
    MetaFile& operator=(const MetaFile&) = delete;

    const platform::graphics::IRecording& GetHandle() const { return *m_Recording; }

private:
    std::shared_ptr<const platform::graphics::IRecording> m_Recording;
};
