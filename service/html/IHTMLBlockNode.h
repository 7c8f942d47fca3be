#pragma once
#include "service/html/HTMLNode.h"

// A node that a block container stacks below the one before it.
class IHTMLBlockNode : public HTMLNode {};
