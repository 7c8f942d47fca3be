#pragma once
#include "base/Exception.h"

#include <cstdint>
#include <memory>
#include <string_view>

// Type-tested downcasts of the model's and the HTML tree's objects. Call with TV_HERE:
//   auto* action = CheckedCast<IAction>(object, TV_HERE);
// The throwing form raises "Dynamic cast failure" with the caller's line and file when the object
// (or a null pointer) is not of the target type; the nullable form returns null instead.

template <class Target, class Source>
Target* CheckedCast(Source* object, std::uint32_t line, std::wstring_view file) {
    auto* result = dynamic_cast<Target*>(object);
    if (!result) throw Exception(L"Dynamic cast failure", line, file);
    return result;
}

template <class Target, class Source>
std::shared_ptr<Target> CheckedCast(const std::shared_ptr<Source>& object, std::uint32_t line, std::wstring_view file) {
    auto result = std::dynamic_pointer_cast<Target>(object);
    if (!result) throw Exception(L"Dynamic cast failure", line, file);
    return result;
}

template <class Target, class Source>
Target* CheckedCastOrNull(Source* object, std::uint32_t /*line*/, std::wstring_view /*file*/) {
    return dynamic_cast<Target*>(object);
}

template <class Target, class Source>
std::shared_ptr<Target> CheckedCastOrNull(const std::shared_ptr<Source>& object, std::uint32_t /*line*/,
                                          std::wstring_view /*file*/) {
    return std::dynamic_pointer_cast<Target>(object);
}
