/*
 * Opens a page recording on the reference device and gives it to the base as the drawing surface,
 * keeping a second, non-owning pointer so the recording can be ended. Close turns the recording
 * into a MetaFile and drops the surface, after which every drawing call throws from Surface.
 */
#include "service/print/MetaFileDeviceContext.h"

#include "base/Exception.h"
#include "base/SystemErrorText.h"

namespace {
constexpr wchar_t kMetaFileSource[] = L"document";
}

MetaFileDeviceContext::MetaFileDeviceContext(platform::graphics::IDevice& reference, const Rect& frame)
    : m_Frame(frame) {
    auto recorder = reference.RecordPage(frame);
    if (!recorder) throw Exception(platform::errors::kDrawingFailed, 27, kMetaFileSource);
    if (const std::uint32_t error = recorder->GetError()) throw Exception(error, 27, kMetaFileSource);
    // Taken before the move below empties recorder; from here the base's m_DC owns the object.
    m_Recorder = recorder.get();
    m_DC = std::move(recorder);
}

std::shared_ptr<MetaFile> MetaFileDeviceContext::Close() {
    if (!m_Recorder) throw Exception(platform::errors::kNoDrawingSurface, 38, kMetaFileSource);
    auto recording = m_Recorder->Close();
    if (!recording) {
        const std::uint32_t error = m_Recorder->GetError();
        throw Exception(error ? error : platform::errors::kDrawingFailed, 38, kMetaFileSource);
    }
    m_Recorder = nullptr;
    m_DC.reset();
    return std::make_shared<MetaFile>(std::move(recording));
}
