#pragma once
#include "platform/graphics/DrawCommands.h"
#include "platform/graphics/IRecording.h"

#include <memory>

namespace platform::graphics {

// A finished page: its drawing commands in order.
class DisplayList : public IRecording {
public:
    explicit DisplayList(std::shared_ptr<const DrawCommands> commands) : commands_(std::move(commands)) {}
    const DrawCommands& Commands() const { return *commands_; }

private:
    std::shared_ptr<const DrawCommands> commands_;
};

}  // namespace platform::graphics
