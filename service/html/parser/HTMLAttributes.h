#pragma once
#include <map>
#include <string>

// The attributes of one tag: names lower-cased, values as written.
using HTMLAttributes = std::map<std::wstring, std::wstring>;
