#pragma once

namespace platform::graphics {

// A finished page recording. Only a print job of the device that recorded it can play it.
class IRecording {
public:
    virtual ~IRecording() = default;
};

}  // namespace platform::graphics
