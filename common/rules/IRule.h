#pragma once
#include "common/IEventHandler.h"

#include <memory>

class Message;

// One test that a message passes or fails. Rules live on the heap, held by shared pointers; a Rules
// object owns the rules it holds.
class IRule : public IEventHandler {
public:
    IRule() = default;
    IRule(const IRule&) = delete;
    IRule& operator=(const IRule&) = delete;
    ~IRule() override = default;

    // True when the message passes. Throws for a test text that the rule does not know.
    virtual bool Evaluate(std::shared_ptr<Message> message) = 0;
};
