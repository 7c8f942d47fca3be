#pragma once
#include "platform/graphics/Rect.h"

#include <memory>
#include <vector>

// Moves every node by the offset from `from`'s top-left corner to `to`'s (each node's SetRect moves
// what it holds in turn).
template <class Node>
void MoveNodes(const std::vector<std::shared_ptr<Node>>& nodes, const platform::graphics::Rect& from,
               const platform::graphics::Rect& to) {
    const int dx = to.left - from.left;
    const int dy = to.top - from.top;
    for (const auto& node : nodes) node->SetRect(platform::graphics::Offset(node->GetRect(), dx, dy));
}
