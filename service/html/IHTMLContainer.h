#pragma once
#include "service/html/IHTMLBlockNode.h"

#include <cstddef>
#include <memory>

// A block node with children.
class IHTMLContainer : public IHTMLBlockNode {
public:
    // Appends a child; the container owns it from now on (with whoever else shares it).
    virtual void AddChild(std::shared_ptr<HTMLNode> child) = 0;
    // The child at `index`, which must be below GetChildCount().
    virtual std::shared_ptr<HTMLNode>& GetChild(unsigned index) = 0;
    virtual std::size_t GetChildCount() const = 0;
};
