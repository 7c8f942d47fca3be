#pragma once
#include "service/html/parser/HTMLAttributes.h"

// The code of the "align" attribute (any case): "left", "center", "right", "justify"; kNone when
// it is missing or says anything else ("centre" included).
int ParseAlignment(const HTMLAttributes& attributes);
